// Hexadecimal text: every byte value there and back, either case read, and
// text that is no hexadecimal refused without touching what was there.
#include "numbers/hex_text.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

TEST(HexText, EveryByteGoesThereAndBack) {
  std::vector<std::uint8_t> all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<std::uint8_t>(byte));
  const std::string text = hex_text(all);
  EXPECT_EQ(text.substr(0, 8), "00010203");
  EXPECT_EQ(text.substr(text.size() - 4), "feff");
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(bytes_of_hex(text, &back));
  EXPECT_EQ(back, all);
}

TEST(HexText, ReadsEitherCaseAndRefusesTheRest) {
  std::vector<std::uint8_t> bytes = {7};
  EXPECT_TRUE(bytes_of_hex("aBcD", &bytes));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xAB, 0xCD}));
  EXPECT_TRUE(bytes_of_hex("", &bytes));
  EXPECT_TRUE(bytes.empty());
  for (const char* text : {"a", "abc", "0g", " 0", "0x00", "--"}) {
    bytes = {7};
    EXPECT_FALSE(bytes_of_hex(text, &bytes)) << text;
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{7})) << text;
  }
}

}  // namespace
}  // namespace vandrel
