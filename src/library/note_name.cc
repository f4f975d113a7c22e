// Note names over five octaves of the format's period table, C-0 (1712) to
// B-4 (56): the classic C-1..B-3 and an octave either side.
#include "library/note_name.h"

#include <array>

#include "module/period_table.h"

namespace vandrel {
namespace {

constexpr int kNamedFirst = kNoteC1 - 12;  // C-0
constexpr int kNamedLast = kNoteB3 + 12;   // B-4

constexpr std::array<const char*, 12> kNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                "F#", "G-", "G#", "A-", "A#", "B-"};

}  // namespace

std::string note_name(int period) {
  if (period == 0) return {};
  const int note = nearest_note(period);
  if (note < kNamedFirst || note > kNamedLast) return {};
  const int named = note - kNamedFirst;
  return kNames[static_cast<std::size_t>(named % 12)] + std::to_string(named / 12);
}

}  // namespace vandrel
