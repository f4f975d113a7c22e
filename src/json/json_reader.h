// A small reader of JSON text, for the documents the tool reads back (the
// receipt of a repair). Strings are byte strings as JsonWriter writes them:
// \u0000..\u00FF give that byte, other code points their UTF-8 bytes.
// Numbers are integers that fit in 64 bits, the only ones the tool writes.
#ifndef VANDREL_JSON_JSON_READER_H_
#define VANDREL_JSON_JSON_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

struct JsonMember;

struct JsonValue {
  enum class Type { kNull, kBoolean, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  std::int64_t number = 0;
  std::string text;                 // a string's bytes
  std::vector<JsonValue> items;     // an array's
  std::vector<JsonMember> members;  // an object's, in order

  // The first member called `name` of an object; null when there is none
  // or the value is no object.
  const JsonValue* member(std::string_view name) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// The deepest nesting of arrays and objects read.
inline constexpr int kJsonDepthLimit = 64;

// Reads one JSON value, with nothing but white space around it, into
// *value. Returns false, with *problem saying what is wrong and at which
// byte (counted from 0), for text that is no JSON, a number that is no
// 64-bit integer, or nesting deeper than kJsonDepthLimit.
bool read_json(std::string_view text, JsonValue* value, std::string* problem);

}  // namespace vandrel

#endif  // VANDREL_JSON_JSON_READER_H_
