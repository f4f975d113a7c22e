// The layout of a module (channel and instrument counts, pattern count and
// where the order table and pattern data begin), detected from its format tag.
#ifndef VANDREL_MODULE_MODULE_LAYOUT_H_
#define VANDREL_MODULE_MODULE_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "module/module_header.h"
#include "module/module_image.h"

namespace vandrel {

struct ModuleLayout {
  std::array<std::uint8_t, kTagSize> tag{};  // image bytes 1080..1083
  int channels = 4;                   // 4..32
  int instruments = kTaggedInstruments;  // 15 or 31
  int patterns = 1;                      // 1..256
  std::size_t order_table_offset = order_table_at(kTaggedInstruments);
  std::size_t pattern_data_offset = pattern_data_at(kTaggedInstruments);
};

// True when the image reaches past the format tag, so detect_layout may run.
bool image_holds_header(const ModuleImage& image);

// REQUIRES: image_holds_header(image)
// Never fails: an unrecognised tag gives the 15-instrument, 4-channel layout.
ModuleLayout detect_layout(const ModuleImage& image);

// The number of channels a 31-instrument tag announces, or 0 when the tag is
// not one this converter knows (the module then has 15 instruments).
int tag_channels(const std::array<std::uint8_t, 4>& tag);

}  // namespace vandrel

#endif  // VANDREL_MODULE_MODULE_LAYOUT_H_
