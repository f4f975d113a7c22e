// The text fields of the module header (the title and the sample names):
// fixed-width runs of bytes that trackers pad with zero bytes.
#ifndef VANDREL_MODULE_PADDED_TEXT_H_
#define VANDREL_MODULE_PADDED_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vandrel {

// The field's bytes without the zero bytes that end it; any other byte,
// printable or not, is kept, and so is a zero byte before another one.
inline std::string_view text_without_padding(std::span<const std::uint8_t> field) {
  std::size_t length = field.size();
  while (length > 0 && field[length - 1] == 0) --length;
  return {reinterpret_cast<const char*>(field.data()), length};
}

}  // namespace vandrel

#endif  // VANDREL_MODULE_PADDED_TEXT_H_
