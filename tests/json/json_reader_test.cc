// The JSON reader: what the writer writes comes back as it was written,
// documents of every kind read as a real parser reads them, and each kind of
// broken text is refused, saying where.
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

#include "json/json_writer.h"

namespace vandrel {
namespace {

// The value as nlohmann's parser would hold it, strings read as bytes.
nlohmann::json as_nlohmann(const JsonValue& value) {
  switch (value.type) {
    case JsonValue::Type::kNull:
      return nullptr;
    case JsonValue::Type::kBoolean:
      return value.boolean;
    case JsonValue::Type::kNumber:
      return value.number;
    case JsonValue::Type::kString:
      return value.text;
    case JsonValue::Type::kArray: {
      // Made as an array from the start: a default nlohmann value is null, so an empty array would
      // otherwise compare as null and not as [].
      nlohmann::json array = nlohmann::json::array();
      for (const JsonValue& item : value.items) array.push_back(as_nlohmann(item));
      return array;
    }
    case JsonValue::Type::kObject: {
      nlohmann::json object = nlohmann::json::object();
      // A name that comes twice keeps its last value here, since the second assignment overwrites
      // the first.
      for (const JsonMember& member : value.members)
        object[member.name] = as_nlohmann(member.value);
      return object;
    }
  }
  // Reached only if type holds none of the kinds above. With no default in the switch, a compiler
  // can warn when a new kind has no case.
  return nullptr;
}

TEST(JsonReader, ReadsDocumentsAsARealParserDoes) {
  const char* documents[] = {
      R"({"a":-5,"list":[1,null,true,false,{},[]],"text":"x","nested":{"b":{"c":[[0]]}}})",
      " [ 1 , 2 ,\n\t3 ]\r\n",
      R"("a\"b\\c\/d\n\t\r\b\f")",
      R"("\u20ac\u07ff\ud83d\ude00")",
      "9223372036854775807",
      "-9223372036854775808",
      "0",
      "-0",
      "{}",
  };
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    JsonValue value;
    std::string problem;
    ASSERT_TRUE(read_json(document, &value, &problem)) << problem;
    // nlohmann compares integers by value whether it stored them signed or unsigned, and its
    // objects are sorted by name, so member order is not checked here.
    EXPECT_EQ(as_nlohmann(value), nlohmann::json::parse(document));
  }
}

TEST(JsonReader, GivesBackEveryByteTheWriterWrote) {
  std::string all_bytes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) all_bytes.push_back(static_cast<char>(byte));
  JsonWriter json;
  // The same bytes serve as name and as value, so both ways of writing a string are read back,
  // including the zero byte.
  json.begin_object().key(all_bytes).string(all_bytes);
  // The lowest value has a magnitude one above the highest, so reading its digits into a signed
  // 64-bit number and negating afterwards would overflow.
  json.key("lowest").number(std::numeric_limits<std::int64_t>::min());
  json.key("highest").number(std::numeric_limits<std::int64_t>::max());
  json.end_object();
  JsonValue value;
  std::string problem;
  ASSERT_TRUE(read_json(json.text(), &value, &problem)) << problem;
  // Stops the test here on a wrong count, before members[0] is touched.
  ASSERT_EQ(value.members.size(), 3u);
  EXPECT_EQ(value.members[0].name, all_bytes);
  ASSERT_NE(value.member(all_bytes), nullptr);
  EXPECT_EQ(value.member(all_bytes)->text, all_bytes);
  EXPECT_EQ(value.member("lowest")->number, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(value.member("highest")->number, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(value.member("missing"), nullptr);
}

TEST(JsonReader, RefusesBrokenTextSayingWhere) {
  struct Case {
    std::string text;
    std::string problem;
  };
  // Offsets count from 0. In {"a" 1} the space at byte 4 is passed over and the 1 at byte 5 is
  // blamed; an unended string is blamed at the end of the text. Both numbers too large give byte
  // 19: the end of the 19 digits for the positive one, the last digit for the negative one, which
  // has a sign in front.
  const Case cases[] = {
      {"", "at byte 0: the text ends where a value should be"},
      {"[1,]", "at byte 3: not a JSON value"},
      {"[1 2]", "at byte 3: expected ',' or ']'"},
      {R"({"a" 1})", "at byte 5: expected ':'"},
      {R"({"a":1,})", "at byte 7: expected a member's name"},
      {R"({"a":1 "b":2})", "at byte 7: expected ',' or '}'"},
      {"{1:2}", "at byte 1: expected a member's name"},
      {"[1] 2", "at byte 4: text after the value"},
      {"\"abc", "at byte 4: a string that does not end"},
      {"\"a\x01\"", "at byte 3: a control character in a string"},
      {R"("\x")", "at byte 3: an unknown escape in a string"},
      {R"("\u12")", "at byte 3: a \\u escape without four digits"},
      {R"("\udc00")", "at byte 7: a lone surrogate"},
      {R"("\ud800x")", "at byte 7: a lone surrogate"},
      {"012", "at byte 0: a number with a leading zero"},
      {"1.5", "at byte 1: a number that is not an integer"},
      {"2e3", "at byte 1: a number that is not an integer"},
      {"9223372036854775808", "at byte 19: a number too large for 64 bits"},
      {"-9223372036854775809", "at byte 19: a number too large for 64 bits"},
      {"-", "at byte 1: not a JSON value"},
      {"tru", "at byte 0: not a JSON value"},
      {"nul", "at byte 0: not a JSON value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonValue value;
    // A mark to find again after the refusal: a reader that cleared or partly filled the value
    // would lose the 7.
    value.number = 7;
    std::string problem;
    EXPECT_FALSE(read_json(c.text, &value, &problem));
    EXPECT_EQ(problem, c.problem);
    // A refused text leaves the value as it was.
    EXPECT_EQ(value.number, 7);
  }
}

TEST(JsonReader, ReadsNestingUpToItsLimitAndNoDeeper) {
  // Both sides of the boundary: the deepest nesting accepted, and one level more.
  for (const int depth : {kJsonDepthLimit, kJsonDepthLimit + 1}) {
    // Depth 2 gives [[]], so the number of opening brackets is the nesting depth.
    const std::string text = std::string(static_cast<std::size_t>(depth), '[') +
                             std::string(static_cast<std::size_t>(depth), ']');
    JsonValue value;
    std::string problem;
    EXPECT_EQ(read_json(text, &value, &problem), depth == kJsonDepthLimit) << depth;
    if (depth > kJsonDepthLimit) {
      // The bracket one level too deep is blamed. With a limit of 3, the brackets at bytes 0 to 2
      // are accepted and the fourth, at byte 3, is refused, so the offset equals the limit.
      EXPECT_EQ(problem, "at byte " + std::to_string(kJsonDepthLimit) + ": nested too deeply");
    }
  }
}

}  // namespace
}  // namespace vandrel
