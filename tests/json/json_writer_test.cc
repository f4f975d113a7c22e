// The JSON writer: separators in nested containers, number forms, and the
// escape of every byte value, read back with a real parser.
#include "json/json_writer.h"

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
  json.key("fixed").two_decimals(-12.004);
  json.key("up").two_decimals(28.7849);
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

// File names: valid UTF-8 as it is, each other byte as its surrogate
// escape, as Python's os.fsdecode reads names.
TEST(JsonWriter, FileNamesKeepValidUtf8AndEscapeEveryOtherByte) {
  const struct {
    const char* name;
    const char* json;
  } kCases[] = {
      {"song.mod", R"("song.mod")"},
      {"m\xC3\xBC"
       "de.mod",
       "\"m\xC3\xBC"
       "de.mod\""},                                          // ü stays
      {"\xF0\x9F\x8E\xB5.mod", "\"\xF0\x9F\x8E\xB5.mod\""},  // four bytes
      {"\xE2\x82\xAC", "\"\xE2\x82\xAC\""},                  // three bytes
      {"caf\xE9.mod", R"("caf\udce9.mod")"},                 // Latin-1
      {"\xFF\xFE", R"("\udcff\udcfe")"},
      {"\xE2\x82", R"("\udce2\udc82")"},  // cut short
      {"\xE2\x82x", R"("\udce2\udc82x")"},
      {"\xC0\xAF", R"("\udcc0\udcaf")"},                      // overlong
      {"\xE0\x80\xAF", R"("\udce0\udc80\udcaf")"},            // overlong
      {"\xED\xA0\x80", R"("\udced\udca0\udc80")"},            // a surrogate
      {"\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},  // above U+10FFFF
      {"\x80\xC3\xBC", "\"\\udc80\xC3\xBC\""},                // lone continuation
      {"a\"b\\c\nd\x01\x7F", R"("a\"b\\c\nd\u0001\u007f")"},
  };
  for (const auto& c : kCases) {
    JsonWriter json;
    json.file_name(c.name);
    EXPECT_EQ(json.text(), c.json) << c.name;
  }
  // Valid names read back as the same bytes with a real parser.
  for (const char* name : {"m\xC3\xBC"
                           "de.mod",
                           "\xF0\x9F\x8E\xB5.mod", "a\"b\\c\nd\x01"}) {
    JsonWriter json;
    json.file_name(name);
    EXPECT_EQ(nlohmann::json::parse(json.text()).get<std::string>(), name);
  }
}

}  // namespace
}  // namespace vandrel
