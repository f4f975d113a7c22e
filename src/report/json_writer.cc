// JSON text: separators, string escapes and number formats.
#include "report/json_writer.h"

#include <cassert>
#include <cstdio>

namespace vandrel {

// Builds JSON text in one pass, placing the commas itself so that callers never write one.
// has_items_ is a stack with one flag per open object or array, telling whether anything has been
// written in it yet, and after_key_ says that a key's colon has just been written. Keys, values
// and opening brackets go through separate() before their own text, so calls must come in document
// order, with a value after each key.
void JsonWriter::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_items_.empty()) {
    if (has_items_.back()) out_.push_back(',');
    has_items_.back() = true;
  }
}

JsonWriter& JsonWriter::open(char bracket) {
  separate();
  out_.push_back(bracket);
  // Pushed after separate() has run, so that the comma before the bracket is decided by the
  // enclosing container.
  has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  assert(!has_items_.empty() && !after_key_);
  has_items_.pop_back();
  out_.push_back(bracket);
  return *this;
}

JsonWriter& JsonWriter::begin_object() { return open('{'); }
JsonWriter& JsonWriter::end_object() { return close('}'); }
JsonWriter& JsonWriter::begin_array() { return open('['); }
JsonWriter& JsonWriter::end_array() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
  string(name);
  out_.push_back(':');
  // Set after string(), whose own separate() would otherwise use up the flag and leave out the
  // comma between two members.
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  separate();
  out_.push_back('"');
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out_.push_back('\\');
      out_.push_back(c);
    } else if (byte == '\n') {
      out_ += "\\n";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out_.push_back(c);
    } else {
      out_ += "\\u00";
      out_.push_back(kHex[byte >> 4]);
      out_.push_back(kHex[byte & 0x0F]);
    }
  }
  out_.push_back('"');
  return *this;
}

JsonWriter& JsonWriter::number(std::int64_t value) {
  separate();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::fixed(double value, int decimals) {
  separate();
  // snprintf, not to_chars: emscripten's libc++ has no floating-point to_chars.
  char digits[64];
  const int length = std::snprintf(digits, sizeof digits, "%.*f", decimals, value);
  out_.append(digits, static_cast<std::size_t>(length));
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  return *this;
}

}  // namespace vandrel
