// The rules that change the header alone: the restart byte, the tag of a
// Mod's Grave module, and loops that end past their sample.
#include "module/instrument_record.h"
#include "module/module_header.h"
#include "repair/repair_rules.h"

namespace vandrel {
namespace {

// Most trackers write this restart byte to mean "no restart position".
constexpr int kNoRestart = 127;

std::vector<std::uint8_t> big_endian_words(std::size_t first, std::size_t second) {
  return {static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
          static_cast<std::uint8_t>(second >> 8), static_cast<std::uint8_t>(second)};
}

// A loop that fits the sample as players other than libopenmpt clamp it:
// from its start to the sample's end, or none when that leaves too little.
RecordLoop clamped_loop(const InstrumentRecord& record) {
  if (record.loop_start + 4 > record.length) return {0, 2};
  return {record.loop_start, record.length - record.loop_start};
}

}  // namespace

std::vector<RepairUnit> restart_units(const RepairState& state) {
  const ModuleLayout& layout = state.layout;
  if (layout.instruments != kTaggedInstruments) return {};
  const std::size_t at = header_field_at(layout, restart_byte_at(layout.instruments));
  const int restart = state.image.byte(at);
  if (restart == kNoRestart || restart < state.info.song_length) return {};
  // What libopenmpt restarts at; where that is the byte itself (a song
  // length of 0, which it counts itself), the byte that means none.
  int target = state.loading.reader == OpenmptReader::kTagged ? state.loading.restart : 0;
  if (target == restart) target = kNoRestart;
  return only_unit(single_edit_unit(RepairKind::kRestartPastSongEnd,
                                    {at,
                                     1,
                                     {static_cast<std::uint8_t>(target)},
                                     RepairKind::kRestartPastSongEnd,
                                     {RepairPlace::Part::kRestartByte, 0, {}}},
                                    RestartSet{restart, target}));
}

std::vector<RepairUnit> mods_grave_units(const RepairState& state) {
  const ModuleLayout& layout = state.layout;
  if (layout.family != TrackerFamily::ModsGrave) return {};
  const FormatTag eight_channels = {'8', 'C', 'H', 'N'};
  const RepairPlace place{RepairPlace::Part::kTag, 0, {}};
  RepairUnit unit =
      single_edit_unit(RepairKind::kModsGrave,
                       {header_field_at(layout, kTagOffset), kTagSize,
                        std::vector<std::uint8_t>(eight_channels.begin(), eight_channels.end()),
                        RepairKind::kModsGrave, place},
                       TagSet{layout.tag, eight_channels});
  unit.retags = true;
  return only_unit(std::move(unit));
}

std::vector<RepairUnit> loop_units(const RepairState& state) {
  std::vector<RepairUnit> units;
  const OpenmptLoading& loading = state.loading;
  for (int number = 1; number <= state.layout.instruments; ++number) {
    const InstrumentRecord& record = state.info.instruments[static_cast<std::size_t>(number - 1)];
    if (!loop_past_end(record)) continue;
    const RecordLoop before{record.loop_start, record.loop_length};
    RecordLoop after = clamped_loop(record);
    std::optional<RepairReason> reason;
    // The loop libopenmpt plays, where the record can say it in words; in a
    // sample it lengthens, or a 15-instrument module (whose loop starts it
    // reads in bytes), the model will tell what changes.
    const std::size_t index = static_cast<std::size_t>(number - 1);
    if (loading.reader == OpenmptReader::kTagged && index < loading.samples.size() &&
        loading.samples[index].data.size() <= record.length) {
      const OpenmptSample& played = loading.samples[index];
      if (played.loop_end == 0) {
        after = {0, 2};
      } else if (played.loop_start % 2 == 0 && played.loop_end % 2 == 0) {
        after = {played.loop_start, played.loop_end - played.loop_start};
      } else {
        reason = reason_of(RepairReason::Cause::kLoopNotInWords);
        reason->played.sample = number;
        reason->played.loop_start_before = played.loop_start;
        reason->played.loop_end_before = played.loop_end;
      }
    }
    const RepairPlace place{RepairPlace::Part::kSample, number, {}};
    const std::size_t at = header_field_at(state.layout, instrument_record_at(number));
    RepairUnit unit = single_edit_unit(
        RepairKind::kLoopPastEnd,
        {at + kRecordLoopStartOffset, 4, big_endian_words(after.start / 2, after.length / 2),
         RepairKind::kLoopPastEnd, place},
        LoopMoved{before, after});
    unit.reason = reason;
    units.push_back(std::move(unit));
  }
  return units;
}

}  // namespace vandrel
