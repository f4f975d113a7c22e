// The escapes of outside bytes, in the form GNU tools use for odd names.
#include "report/escaped_text.h"

namespace vandrel {
namespace {

bool is_printable(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

std::string escaped_text(std::string_view bytes, std::string_view also) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || also.find(c) != std::string_view::npos) {
      text.push_back('\\');
      text.push_back(c);
    } else if (is_printable(byte)) {
      text.push_back(c);
    } else {
      text += "\\x";
      text.push_back(kHex[byte >> 4]);
      text.push_back(kHex[byte & 0x0F]);
    }
  }
  return text;
}

}  // namespace vandrel
