// The escapes of outside bytes: what is kept, what is written as \xNN, and
// that the original bytes can be read back from every result.
#include "report/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vandrel {
namespace {

using namespace std::string_literals;

// Reads an escaped text back into its bytes.
std::string unescaped(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes.push_back(text[i]);
    } else if (text[i + 1] == 'x') {
      bytes.push_back(static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      bytes.push_back(text[++i]);
    }
  }
  return bytes;
}

TEST(EscapedText, KeepsPrintableAsciiAndEscapesEverythingElse) {
  struct Case {
    std::string bytes;
    std::string also;
    std::string shown;
  };
  const Case cases[] = {
      {"song.mod", "", "song.mod"},
      {" ~!", "", " ~!"},
      {"a\\b", "", "a\\\\b"},
      {"\x1B[31mred", "", "\\x1B[31mred"},
      {"nul\0in"s, "", "nul\\x00in"},
      {"line\nfeed\ttab\rcr", "", "line\\x0Afeed\\x09tab\\x0Dcr"},
      {"\x7F\x80\x9B\x9F\xA0\xFF", "", "\\x7F\\x80\\x9B\\x9F\\xA0\\xFF"},
      // Invalid UTF-8 and valid UTF-8 alike: byte by byte.
      {"\xC3\x28 \xC3\xA9", "", "\\xC3( \\xC3\\xA9"},
      {"say \"hi\"", "\"", "say \\\"hi\\\""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const std::string shown = escaped_text(c.bytes, c.also);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(unescaped(shown), c.bytes) << shown;
  }
}

TEST(EscapedText, EveryByteValueGivesPrintableAsciiOnly) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::string shown = escaped_text(all);
  for (const char c : shown) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(static_cast<unsigned char>(c));
  }
  EXPECT_EQ(unescaped(shown), all);
}

}  // namespace
}  // namespace vandrel
