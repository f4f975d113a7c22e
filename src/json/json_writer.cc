// JSON text: separators, string escapes and number formats.
#include "json/json_writer.h"

#include <cassert>

#include "numbers/decimal_text.h"

namespace vandrel {

// Builds compact JSON by appending to out_, with commas placed by separate(), which runs before
// each key, value and run of ready-made members. has_items_ is a stack with one flag per open
// container, telling whether a comma is due; after_key_ holds back the comma between a key and its
// value. Calls must therefore come in document order, with each container closed by its matching
// end call.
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
  // The comma belongs to the enclosing container, so it is settled before the new container's flag
  // is pushed.
  separate();
  out_.push_back(bracket);
  has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  // A pending after_key_ here would mean a key without its value.
  assert(!has_items_.empty() && !after_key_);
  has_items_.pop_back();
  out_.push_back(bracket);
  return *this;
}

JsonWriter& JsonWriter::begin_object() { return open('{'); }
JsonWriter& JsonWriter::end_object() { return close('}'); }
JsonWriter& JsonWriter::begin_array() { return open('['); }
JsonWriter& JsonWriter::end_array() { return close(']'); }

JsonWriter& JsonWriter::members(std::string_view members) {
  assert(!has_items_.empty() && !after_key_);
  // Marks the container as filled, so a key() that follows the copied members gets its comma.
  separate();
  out_.append(members);
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  // The name goes through string() and so takes the comma; the flag is set only afterwards, or the
  // name itself would use it up.
  string(name);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the valid UTF-8 sequence that starts `text`, or 0 when it
// starts with a byte that begins none: a continuation byte, a lead byte
// without its continuations, an overlong form, a surrogate or a code point
// above U+10FFFF.
std::size_t utf8_sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 A0 begins U+0800, the first code point that needs three bytes; ED 9F ends at U+D7FF, just
    // below the surrogates.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 90 begins U+10000 and F4 8F ends at U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so a sequence cut off by the end of the text is never read beyond
  // it.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void JsonWriter::ascii(char c) {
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

JsonWriter& JsonWriter::string(std::string_view bytes) {
  separate();
  out_.push_back('"');
  for (const char c : bytes) ascii(c);
  out_.push_back('"');
  return *this;
}

JsonWriter& JsonWriter::file_name(std::string_view bytes) {
  separate();
  out_.push_back('"');
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    std::size_t taken = 1;
    if (byte < 0x80) {
      ascii(bytes.front());
    } else if (const std::size_t length = utf8_sequence(bytes); length != 0) {
      out_.append(bytes.substr(0, length));
      taken = length;
    } else {
      out_ += "\\udc";
      out_.push_back(kHex[byte >> 4]);
      out_.push_back(kHex[byte & 0x0F]);
    }
    bytes.remove_prefix(taken);
  }
  out_.push_back('"');
  return *this;
}

JsonWriter& JsonWriter::number(std::int64_t value) {
  separate();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::two_decimals(double value) {
  separate();
  // The qualified name reaches the free function, which this method's own name would otherwise
  // hide.
  out_ += vandrel::two_decimals(value);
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
