// Off-table periods moved to the table note libopenmpt loads them as: the
// note it plays stays, so the period can say it exactly. Period 4095 is
// left: libopenmpt reads it as no note at all.
#include <algorithm>
#include <array>
#include <vector>

#include "module/note_walk.h"
#include "module/period_table.h"
#include "repair/repair_rules.h"

namespace vandrel {
namespace {

constexpr int kNoNotePeriod = 0xFFF;
constexpr std::size_t kCellSamples = 256;  // the numbers a cell can name

}  // namespace

std::vector<RepairUnit> table_note_units(const RepairState& state) {
  RepairUnit moved{RepairKind::kOffTableNotes, {}, {}, {}, std::nullopt, false};
  // By sample number; a sample with a count of 0 has none.
  std::vector<PeriodsMoved> by_sample(kCellSamples);
  std::array<std::uint32_t, kCellSamples> no_notes{};
  walk_cells_with_samples(
      state.image, state.layout,
      [&](std::size_t row, int channel, std::span<const std::uint8_t, 4> cell, int sample) {
        const int period = cell_period(cell);
        if (period == 0 || on_table(period)) return;
        if (period == kNoNotePeriod) {
          ++no_notes[static_cast<std::size_t>(sample)];
          return;
        }
        const int table = table_period(nearest_note(period));
        RepairPlace place{RepairPlace::Part::kCell, sample, cell_place(row, channel)};
        place.cell.pattern = static_cast<std::size_t>(state.source_patterns[place.cell.pattern]);
        moved.edits.push_back({cell_offset(state.layout, row, channel),
                               2,
                               {static_cast<std::uint8_t>((cell[0] & 0xF0) | table >> 8),
                                static_cast<std::uint8_t>(table & 0xFF)},
                               RepairKind::kOffTableNotes,
                               place});
        PeriodsMoved& found = by_sample[static_cast<std::size_t>(sample)];
        if (found.count++ == 0) {
          found.first = place.cell;
          found.first_before = period;
          found.first_after = table;
        }
      });
  std::vector<RepairUnit> units;
  if (!moved.edits.empty()) {
    // Pattern pairs walk rows across the two halves.
    std::sort(moved.edits.begin(), moved.edits.end(),
              [](const ByteEdit& a, const ByteEdit& b) { return a.offset < b.offset; });
    for (std::size_t sample = 0; sample < kCellSamples; ++sample) {
      if (by_sample[sample].count == 0) continue;
      moved.notes.push_back({RepairKind::kOffTableNotes,
                             {RepairPlace::Part::kSample, static_cast<int>(sample), {}},
                             by_sample[sample],
                             std::nullopt});
    }
    units.push_back(std::move(moved));
  }
  for (std::size_t sample = 0; sample < kCellSamples; ++sample) {
    if (no_notes[sample] == 0) continue;
    RepairUnit kept{RepairKind::kOffTableNotes,
                    {},
                    {},
                    reason_of(RepairReason::Cause::kPeriodIsNoNote, no_notes[sample]),
                    std::nullopt,
                    false};
    kept.notes.push_back({RepairKind::kOffTableNotes,
                          {RepairPlace::Part::kSample, static_cast<int>(sample), {}},
                          std::nullopt,
                          std::nullopt});
    units.push_back(std::move(kept));
  }
  return units;
}

}  // namespace vandrel
