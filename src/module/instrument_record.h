// One instrument record of the module header: the sample's name, length,
// finetune, volume and loop, with lengths converted from words to bytes.
#ifndef VANDREL_MODULE_INSTRUMENT_RECORD_H_
#define VANDREL_MODULE_INSTRUMENT_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "module/module_header.h"
#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

struct InstrumentRecord {
  std::array<std::uint8_t, kRecordNameSize> name{};  // raw, padded with zero bytes
  std::size_t length = 0;                            // sample data in bytes
  int finetune = 0;                                  // -8..7
  std::uint8_t finetune_byte = 0;  // as stored; module files use only the low nibble
  int volume = 0;                  // 0..255 as stored; 0..64 in module files
  std::size_t loop_start = 0;      // in bytes
  std::size_t loop_length = 0;     // in bytes; 2 (one word) means no loop
};

// The name's bytes without the zero bytes that pad it; any other byte,
// printable or not, is kept.
std::string_view name_without_padding(const InstrumentRecord& record);

// True when the sample loops: its loop is longer than one word and lies
// inside the sample.
bool record_loops(const InstrumentRecord& record);

// True when the record asks for a loop longer than one word that ends past
// the sample's last byte.
bool loop_past_end(const InstrumentRecord& record);

// True when the record holds nothing: every field is zero, the name
// included, except a loop length of one word, which also means no loop.
bool record_is_blank(const InstrumentRecord& record);

// REQUIRES: image_holds_header(image), 1 <= number <= layout.instruments
InstrumentRecord read_instrument_record(const ModuleImage& image, const ModuleLayout& layout,
                                        int number);

// REQUIRES: image_holds_header(image)
// The sample data the header announces: the lengths of all its records.
std::size_t announced_sample_bytes(const ModuleImage& image, const ModuleLayout& layout);

// REQUIRES: image_holds_header(image)
// Where the module ends as its header announces it, counted from the file's
// start: everything before the pattern data, the patterns and the sample
// data. For a module file, the file's length.
std::size_t announced_module_size(const ModuleImage& image, const ModuleLayout& layout);

}  // namespace vandrel

#endif  // VANDREL_MODULE_INSTRUMENT_RECORD_H_
