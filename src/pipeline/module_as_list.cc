// A module's tag, or a text that is mostly control codes.
#include "pipeline/module_as_list.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "module/module_header.h"
#include "module/format_tag.h"

namespace vandrel {
namespace {

// Tries a module's tag first and, failing that, its share of control codes. The size test comes
// before the reads, so a text too short to hold a tag is not read past its end and goes on to the
// second test.
bool has_known_tag(std::string_view text) {
  if (text.size() < kTagOffset + kTagSize) return false;
  FormatTag tag{};
  for (std::size_t i = 0; i < kTagSize; ++i) {
    tag[i] = static_cast<std::uint8_t>(text[kTagOffset + i]);
  }
  return tag_format(tag).has_value();
}

bool is_control_code(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
}

}  // namespace

bool looks_like_module(std::string_view text) {
  if (has_known_tag(text)) return true;
  const std::string_view sample = text.substr(0, std::min(text.size(), kTextSample));
  const auto controls =
      static_cast<std::size_t>(std::count_if(sample.begin(), sample.end(), is_control_code));
  // Doubling the count avoids rounding a half: 5 bytes need 3 controls. An empty text gives 0 > 0
  // and is no module.
  return controls * 2 > sample.size();
}

}  // namespace vandrel
