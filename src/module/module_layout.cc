// Format detection: tag families in their fixed order, then the pattern count
// from the order table.
#include "module/module_layout.h"

#include <algorithm>
#include <cstring>

namespace vandrel {
namespace {

using Tag = std::array<std::uint8_t, 4>;

// Byte-exact comparison of `count` tag bytes from `first` with `text`.
bool tag_has(const Tag& tag, std::size_t first, const char* text) {
  return std::memcmp(tag.data() + first, text, std::strlen(text)) == 0;
}

// The value of an ASCII digit within lo..hi, or -1 for any other byte.
int digit_in(std::uint8_t byte, int lo, int hi) {
  const int value = byte - '0';
  return value >= lo && value <= hi ? value : -1;
}

}  // namespace

bool image_holds_header(const ModuleImage& image) {
  return image.size() >= kMinimumImageSize;
}

int tag_channels(const Tag& tag) {
  for (const char* four : {"M.K.", "M!K!", "M&K!", "N.T."}) {
    if (tag_has(tag, 0, four)) return 4;
  }
  if (tag_has(tag, 0, "OKTA") || tag_has(tag, 0, "CD81")) return 8;
  if (tag_has(tag, 0, "16CN")) return 16;
  if (tag_has(tag, 0, "32CN")) return 32;
  if (tag_has(tag, 0, "FLT") || tag_has(tag, 0, "TDZ")) {
    if (const int d = digit_in(tag[3], 4, 9); d >= 0) return d;
  }
  if (tag_has(tag, 1, "CHN")) {
    if (const int d = digit_in(tag[0], 4, 9); d >= 0) return d;
  }
  if (tag_has(tag, 2, "CH")) {
    // Two digits forming 10..32, tens digit first.
    const int tens = digit_in(tag[0], 1, 3);
    const int ones = digit_in(tag[1], 0, tens == 3 ? 2 : 9);
    if (tens >= 0 && ones >= 0) return tens * 10 + ones;
  }
  return 0;
}

ModuleLayout detect_layout(const ModuleImage& image) {
  assert(image_holds_header(image));
  ModuleLayout layout;
  const auto tag_bytes = image.range(kTagOffset, kTagSize);
  std::copy(tag_bytes.begin(), tag_bytes.end(), layout.tag.begin());

  // Without a known tag the module has 15 records and 4 channels.
  const int channels = tag_channels(layout.tag);
  layout.channels = channels != 0 ? channels : 4;
  layout.instruments = channels != 0 ? kTaggedInstruments : kUntaggedInstruments;
  layout.order_table_offset = order_table_at(layout.instruments);
  layout.pattern_data_offset = pattern_data_at(layout.instruments);

  // All 128 entries count: those beyond the song length still name stored
  // patterns.
  const auto orders = image.range(layout.order_table_offset, kOrderTableLength);
  layout.patterns = 1 + *std::max_element(orders.begin(), orders.end());
  return layout;
}

}  // namespace vandrel
