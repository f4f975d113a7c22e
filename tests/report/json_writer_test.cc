// The JSON writer: separators in nested containers, number forms, and the
// escape of every byte value, read back with a real parser.
#include "report/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vandrel {
namespace {

TEST(JsonWriter, SeparatesKeysValuesAndNestedContainers) {
  JsonWriter json;
  json.begin_object();
  json.key("a").number(-5);
  json.key("list").begin_array().number(1).null().boolean(true).begin_object().end_object();
  json.begin_array().end_array().end_array();
  json.key("fixed").fixed(-12.004, 2);
  json.key("up").fixed(28.7849, 2);
  json.key("text").string("x");
  json.end_object();
  EXPECT_EQ(json.text(),
            R"({"a":-5,"list":[1,null,true,{},[]],"fixed":-12.00,"up":28.78,"text":"x"})");
}

TEST(JsonWriter, EscapesQuotesBackslashesLineFeedsAndEveryOtherByte) {
  JsonWriter json;
  json.string("a\"b\\c\nd\te\x7F\xE9");
  EXPECT_EQ(json.text(), R"("a\"b\\c\nd\u0009e\u007f\u00e9")");
}

TEST(JsonWriter, EachByteBecomesTheCodePointOfItsValue) {
  std::string all_bytes;
  for (int value = 0; value < 256; ++value) all_bytes.push_back(static_cast<char>(value));
  JsonWriter json;
  json.string(all_bytes);
  // Read back as UTF-8: byte b is U+00bb, so the text is all_bytes in Latin-1.
  const std::string utf8 = nlohmann::json::parse(json.text()).get<std::string>();
  std::string expected;
  for (int value = 0; value < 256; ++value) {
    if (value < 0x80) {
      expected.push_back(static_cast<char>(value));
    } else {
      expected.push_back(static_cast<char>(0xC0 | value >> 6));
      expected.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
  }
  EXPECT_EQ(utf8, expected);
}

}  // namespace
}  // namespace vandrel
