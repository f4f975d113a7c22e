// The rules at the file's end: sample data the file lacks, added as the
// zeros players play for it, and bytes after the announced sample data,
// removed. A module in a ProTracker 3.6 file keeps its length: its chunk
// sizes would need rewriting.
#include "module/instrument_record.h"
#include "module/pattern_grid.h"
#include "repair/repair_rules.h"

namespace vandrel {

std::vector<RepairUnit> truncated_data_units(const RepairState& state) {
  const ModuleImage& image = state.image;
  const std::size_t announced = announced_module_size(image, state.layout);
  if (image.size() >= announced) return {};
  RepairUnit unit{RepairKind::kTruncatedSampleData, {}, {}, {}, std::nullopt, false};
  if (state.layout.container != ModuleContainer::None) {
    unit.reason = reason_of(RepairReason::Cause::kInContainer);
  } else {
    unit.edits.push_back({image.size(),
                          0,
                          std::vector<std::uint8_t>(announced - image.size(), 0),
                          RepairKind::kTruncatedSampleData,
                          {RepairPlace::Part::kFileEnd, 0, {}}});
  }
  // Sample data follows the pattern data, record 1's first.
  std::size_t start = grid_end(state.layout);
  for (std::size_t index = 0; index < state.info.instruments.size(); ++index) {
    const std::size_t length = state.info.instruments[index].length;
    const std::size_t present = image.size() > start ? std::min(length, image.size() - start) : 0;
    start += length;
    if (present == length) continue;
    unit.notes.push_back({RepairKind::kTruncatedSampleData,
                          {RepairPlace::Part::kSample, static_cast<int>(index) + 1, {}},
                          SampleCompleted{present, length},
                          std::nullopt});
  }
  return only_unit(std::move(unit));
}

std::vector<RepairUnit> trailing_data_units(const RepairState& state) {
  const std::size_t trailing = state.info.trailing_bytes;
  if (trailing == 0) return {};
  const std::size_t announced = state.image.size() - trailing;
  const RepairPlace place{RepairPlace::Part::kFileEnd, 0, {}};
  RepairUnit unit = single_edit_unit(RepairKind::kTrailingData,
                                     {announced, trailing, {}, RepairKind::kTrailingData, place},
                                     BytesRemoved{announced, trailing});
  if (state.layout.container != ModuleContainer::None) {
    unit.edits.clear();
    unit.reason = reason_of(RepairReason::Cause::kInContainer);
  }
  return only_unit(std::move(unit));
}

}  // namespace vandrel
