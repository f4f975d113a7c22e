// Loading a period as a note of the table, by each player's rule.
#include "module/period_table.h"

#include "numbers/binary_logarithm.h"

namespace vandrel {
namespace {

// The table's notes are stored from the longest period down, so the first
// note whose period is at most `period` is the one just above or at it.
constexpr int first_note_not_longer(std::int32_t period) {
  int note = 0;
  while (note < kTableNotes && table_period(note) > period) ++note;
  return note;
}

constexpr int nearest_by_search(std::int32_t period) {
  const int at_or_above = first_note_not_longer(period);
  if (at_or_above == kTableNotes) return kTableNotes - 1;
  if (at_or_above == 0 || table_period(at_or_above) == period) return at_or_above;
  const std::int32_t longer = table_period(at_or_above - 1);
  const std::int32_t shorter = table_period(at_or_above);
  return longer - period < period - shorter ? at_or_above - 1 : at_or_above;
}

// Every period's note, worked out when compiling: the retuning walks load
// every note, and making the table at run time cost each run 57 us, more
// than retuning a typical module's grid.
constexpr std::array<std::uint8_t, 4096> kNearestNotes = [] {
  std::array<std::uint8_t, 4096> notes{};
  for (std::int32_t period = 1; period < 4096; ++period) {
    notes[static_cast<std::size_t>(period)] = static_cast<std::uint8_t>(nearest_by_search(period));
  }
  return notes;
}();

}  // namespace

int nearest_note(std::int32_t period) { return kNearestNotes[static_cast<std::size_t>(period)]; }

int equal_tempered_note(std::int32_t period) {
  return kNoteC1 + nearest_integer(12.0 * binary_logarithm(856.0 / period));
}

bool on_table(std::int32_t period) { return table_period(nearest_note(period)) == period; }

std::int32_t period_of_any_note(int note) {
  std::int32_t period = 0;
  if (note < 0) {
    const int octaves = (11 - note) / 12;
    period = table_period(note + 12 * octaves) << octaves;
  } else if (note >= kTableNotes) {
    const int octaves = (note - kTableNotes) / 12 + 1;
    const std::int32_t divisor = std::int32_t{1} << octaves;
    period = (table_period(note - 12 * octaves) + divisor / 2) / divisor;
  } else {
    period = table_period(note);
  }
  return period;
}

}  // namespace vandrel
