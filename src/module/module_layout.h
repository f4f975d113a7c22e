// The layout of a module (channel and instrument counts, pattern count and
// where the order table and pattern data begin), detected from its format tag.
#ifndef VANDREL_MODULE_MODULE_LAYOUT_H_
#define VANDREL_MODULE_MODULE_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "module/module_image.h"

namespace vandrel {

// The format tag sits at bytes 1080..1083, right after the 31-instrument
// header's order table; every image must reach past it.
inline constexpr std::size_t kTagOffset = 1080;
inline constexpr std::size_t kMinimumImageSize = 1084;

struct ModuleLayout {
  std::array<std::uint8_t, 4> tag{};  // image bytes 1080..1083
  int channels = 4;                   // 4..32
  int instruments = 31;               // 15 or 31
  int patterns = 1;                   // 1..256
  std::size_t order_table_offset = 952;
  std::size_t pattern_data_offset = 1084;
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
