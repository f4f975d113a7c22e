// Instrument records as trackers store them: big-endian word counts, and a
// finetune in the low nibble as a signed value.
#include "module/instrument_record.h"

#include <algorithm>

#include "module/padded_text.h"
#include "module/pattern_grid.h"

namespace vandrel {
namespace {

// A big-endian count of 16-bit words, in bytes.
std::size_t words_in_bytes(const ModuleImage& image, std::size_t offset) {
  return (static_cast<std::size_t>(image.byte(offset)) << 8 | image.byte(offset + 1)) * 2;
}

// The low nibble read as a two's-complement number: 0..7 stay, 8..15 are -8..-1.
int signed_nibble(std::uint8_t byte) {
  const int nibble = byte & 0x0F;
  return nibble < 8 ? nibble : nibble - 16;
}

// Loop lengths of 0 and of one word both mean that the sample plays once.
constexpr std::size_t kNoLoopLength = 2;

bool asks_for_loop(const InstrumentRecord& record) { return record.loop_length > kNoLoopLength; }

}  // namespace

std::string_view name_without_padding(const InstrumentRecord& record) {
  return text_without_padding(record.name);
}

bool record_loops(const InstrumentRecord& record) {
  return asks_for_loop(record) && !loop_past_end(record);
}

bool loop_past_end(const InstrumentRecord& record) {
  return asks_for_loop(record) && record.loop_start + record.loop_length > record.length;
}

bool record_is_blank(const InstrumentRecord& record) {
  return name_without_padding(record).empty() && record.length == 0 && record.finetune == 0 &&
         record.volume == 0 && record.loop_start == 0 && !asks_for_loop(record);
}

InstrumentRecord read_instrument_record(const ModuleImage& image, const ModuleLayout& layout,
                                        int number) {
  const std::size_t at = header_field_at(layout, instrument_record_at(number));
  InstrumentRecord record;
  const auto name = image.range(at, kRecordNameSize);
  std::copy(name.begin(), name.end(), record.name.begin());
  record.length = words_in_bytes(image, at + kRecordLengthOffset);
  record.finetune_byte = image.byte(at + kRecordFinetuneOffset);
  record.finetune = signed_nibble(record.finetune_byte);
  record.volume = image.byte(at + kRecordVolumeOffset);
  record.loop_start = words_in_bytes(image, at + kRecordLoopStartOffset);
  record.loop_length = words_in_bytes(image, at + kRecordLoopLengthOffset);
  return record;
}

std::size_t announced_sample_bytes(const ModuleImage& image, const ModuleLayout& layout) {
  std::size_t total = 0;
  for (int number = 1; number <= layout.instruments; ++number) {
    total += read_instrument_record(image, layout, number).length;
  }
  return total;
}

std::size_t announced_module_size(const ModuleImage& image, const ModuleLayout& layout) {
  return grid_end(layout) + announced_sample_bytes(image, layout);
}

}  // namespace vandrel
