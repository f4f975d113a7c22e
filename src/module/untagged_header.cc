// The four plausibility rules of a 15-instrument header, one function each.
#include "module/untagged_header.h"

#include "module/module_header.h"

namespace vandrel {
namespace {

// The cell's first byte holds sample bits 7..4 in its high nibble: at most
// 0x0F means a sample number of at most 15.
constexpr int kMaxCellFirstByte = 0x0F;
constexpr int kMaxSongLength = 128;
constexpr int kMaxUntaggedPattern = 127;
constexpr int kMaxVolume = 64;

// The first byte among `offsets` above `limit`.
template <typename Offsets>
std::optional<UntaggedHeaderFault> first_above(const ModuleImage& image, UntaggedHeaderRule rule,
                                               const Offsets& offsets, int limit) {
  for (const std::size_t offset : offsets) {
    if (image.byte(offset) > limit) return UntaggedHeaderFault{rule, offset, image.byte(offset)};
  }
  return std::nullopt;
}

std::optional<UntaggedHeaderFault> cell_sample_fault(const ModuleImage& image) {
  const std::size_t offsets[] = {kTagOffset};
  return first_above(image, UntaggedHeaderRule::CellSampleAbove15, offsets, kMaxCellFirstByte);
}

std::optional<UntaggedHeaderFault> song_length_fault(const ModuleImage& image) {
  const std::size_t offsets[] = {song_length_at(kUntaggedInstruments)};
  return first_above(image, UntaggedHeaderRule::SongLengthAbove128, offsets, kMaxSongLength);
}

std::optional<UntaggedHeaderFault> order_fault(const ModuleImage& image) {
  std::size_t offsets[kOrderTableLength];
  for (std::size_t i = 0; i < kOrderTableLength; ++i) {
    offsets[i] = order_table_at(kUntaggedInstruments) + i;
  }
  return first_above(image, UntaggedHeaderRule::OrderAbove127, offsets, kMaxUntaggedPattern);
}

std::optional<UntaggedHeaderFault> volume_fault(const ModuleImage& image) {
  std::size_t offsets[kUntaggedInstruments];
  for (int number = 1; number <= kUntaggedInstruments; ++number) {
    offsets[number - 1] = instrument_record_at(number) + kRecordVolumeOffset;
  }
  return first_above(image, UntaggedHeaderRule::VolumeAbove64, offsets, kMaxVolume);
}

std::string hex_byte(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

}  // namespace

std::optional<UntaggedHeaderFault> untagged_header_fault(const ModuleImage& image) {
  for (const auto rule : {cell_sample_fault, song_length_fault, order_fault, volume_fault}) {
    if (const auto fault = rule(image)) return fault;
  }
  return std::nullopt;
}

std::string describe_fault(const UntaggedHeaderFault& fault) {
  const std::string at = " (byte " + std::to_string(fault.offset) + ")";
  switch (fault.rule) {
    case UntaggedHeaderRule::CellSampleAbove15:
      return "byte " + std::to_string(fault.offset) + " is " + hex_byte(fault.value) +
             ", so the cell of pattern 0, row 30, channel 1 would name a sample above 15";
    case UntaggedHeaderRule::SongLengthAbove128:
      return "the song length" + at + " is " + std::to_string(fault.value) + ", above " +
             std::to_string(kMaxSongLength);
    case UntaggedHeaderRule::OrderAbove127:
      return "order " + std::to_string(fault.offset - order_table_at(kUntaggedInstruments)) + at +
             " names pattern " + std::to_string(fault.value) + ", above " +
             std::to_string(kMaxUntaggedPattern);
    case UntaggedHeaderRule::VolumeAbove64:
      return "instrument " +
             std::to_string((fault.offset - kTitleSize) / kInstrumentRecordSize + 1) +
             " has volume " + std::to_string(fault.value) + at + ", above " +
             std::to_string(kMaxVolume);
  }
  return {};
}

}  // namespace vandrel
