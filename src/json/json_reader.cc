// A recursive-descent reader over the text, one byte of look-ahead.
#include "json/json_reader.h"

#include <limits>

namespace vandrel {

// Turns JSON text into a JsonValue tree with a cursor, at_, that only moves forward. read_json
// runs a Reader, whose read_value looks at the next byte and picks the routine for that kind of
// value; read_object and read_array call it back for what they hold. A step that fails returns
// false and its callers pass that up, leaving the first message as the one reported. Lookup by
// name scans in order, so of duplicate names the first wins, and the pointer returned points into
// the value's own vector.
const JsonValue* JsonValue::member(std::string_view name) const {
  for (const JsonMember& found : members) {
    if (found.name == name) return &found.value;
  }
  return nullptr;
}

namespace {

// Good for one document() call, since at_ and problem_ are never reset. It keeps a view of the
// text, not a copy, so the caller's bytes must outlive it.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool document(JsonValue* value) {
    if (!read_value(value, 0)) return false;
    // Passing the white space first lets "1 " through, while "1 2" fails at byte 2.
    skip_space();
    return at_ == text_.size() || fail("text after the value");
  }

  const std::string& problem() const { return problem_; }

 private:
  bool fail(std::string_view what) {
    // The first message stays, because it is the most exact: a bad digit in the second half of a
    // surrogate pair is not overwritten by "a lone surrogate" as the calls return.
    if (problem_.empty()) problem_ = "at byte " + std::to_string(at_) + ": " + std::string(what);
    return false;
  }

  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool word(std::string_view expected) {
    // substr stops at the end of the text, so a cut-off "tru" compares unequal instead of being
    // read past its end. In "truex" the word matches, and the x is refused by the caller's next
    // check.
    if (text_.substr(at_, expected.size()) != expected) return fail("not a JSON value");
    at_ += expected.size();
    return true;
  }

  bool read_value(JsonValue* value, int depth) {
    skip_space();
    if (at_ == text_.size()) return fail("the text ends where a value should be");
    const char c = text_[at_];
    if (c == '{' || c == '[') {
      // `depth` is the number of containers around this value, 0 at the top. With a limit of 64
      // the 64th nested bracket is met at depth 63 and read, the 65th at depth 64 and refused,
      // which bounds the recursion.
      if (depth == kJsonDepthLimit) return fail("nested too deeply");
      return c == '{' ? read_object(value, depth + 1) : read_array(value, depth + 1);
    }
    if (c == '"') {
      value->type = JsonValue::Type::kString;
      return read_string(&value->text);
    }
    if (c == 't' || c == 'f') {
      value->type = JsonValue::Type::kBoolean;
      value->boolean = c == 't';
      return word(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      value->type = JsonValue::Type::kNull;
      return word("null");
    }
    value->type = JsonValue::Type::kNumber;
    return read_number(&value->number);
  }

  bool read_object(JsonValue* value, int depth) {
    value->type = JsonValue::Type::kObject;
    ++at_;
    skip_space();
    // Only an empty object may close here. After a comma the loop demands a name, so {"a":1,}
    // fails.
    if (take('}')) return true;
    do {
      skip_space();
      JsonMember member;
      if (at_ == text_.size() || text_[at_] != '"') return fail("expected a member's name");
      if (!read_string(&member.name)) return false;
      skip_space();
      if (!take(':')) return fail("expected ':'");
      if (!read_value(&member.value, depth)) return false;
      // Duplicate names are all kept, in the order of the text.
      value->members.push_back(std::move(member));
      skip_space();
    } while (take(','));
    return take('}') || fail("expected ',' or '}'");
  }

  bool read_array(JsonValue* value, int depth) {
    value->type = JsonValue::Type::kArray;
    ++at_;
    skip_space();
    if (take(']')) return true;
    do {
      // The item is read in place. Deeper reads grow only the item's own vectors, so the pointer
      // from back() holds until the next round.
      value->items.emplace_back();
      if (!read_value(&value->items.back(), depth)) return false;
      skip_space();
    } while (take(','));
    return take(']') || fail("expected ',' or ']'");
  }

  bool read_number(std::int64_t* number) {
    const bool negative = take('-');
    if (at_ == text_.size() || text_[at_] < '0' || text_[at_] > '9') {
      return fail("not a JSON value");
    }
    // A zero must stand alone: "0" and "-0" both give 0, "01" is refused.
    if (text_[at_] == '0' && at_ + 1 < text_.size() && text_[at_ + 1] >= '0' &&
        text_[at_ + 1] <= '9') {
      return fail("a number with a leading zero");
    }
    // Counted downwards, so that the most negative number fits.
    std::int64_t value = 0;
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      const int digit = text_[at_] - '0';
      // Tests before multiplying, as signed overflow is undefined. At value -922337203685477580 a
      // digit 8 gives the bound -922337203685477580 and passes, reaching exactly the lowest
      // number; a digit 9 gives -922337203685477579, which the value is below, and fails.
      if (value < (kLowest + digit) / 10) return fail("a number too large for 64 bits");
      value = value * 10 - digit;
      ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
      return fail("a number that is not an integer");
    }
    // The lowest number has no positive counterpart, so 9223372036854775808 without a sign must
    // stop before the negation below.
    if (!negative && value == kLowest) return fail("a number too large for 64 bits");
    *number = negative ? value : -value;
    return true;
  }

  // Four hexadecimal digits after "\u".
  bool read_hex4(std::uint32_t* code) {
    // at_ never exceeds the size, so this unsigned subtraction cannot wrap.
    if (text_.size() - at_ < 4) return fail("a \\u escape without four digits");
    *code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      std::uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return fail("a \\u escape without four digits");
      }
      *code = *code << 4 | digit;
    }
    return true;
  }

  // A code point from "\u" on: a byte up to U+00FF, else UTF-8.
  bool read_code_point(std::string* text) {
    std::uint32_t code = 0;
    if (!read_hex4(&code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return fail("a lone surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      // The tests run in this order and stop at the first failure, so `low` is compared only once
      // it has been read.
      if (!take('\\') || !take('u') || !read_hex4(&low) || low < 0xDC00 || low > 0xDFFF) {
        return fail("a lone surrogate");
      }
      code = 0x10000 + ((code - 0xD800) << 10 | (low - 0xDC00));
    }
    const auto put = [text](std::uint32_t byte) { text->push_back(static_cast<char>(byte)); };
    if (code < 0x100) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | code >> 6);
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | code >> 12);
      put(0x80 | (code >> 6 & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | code >> 18);
      put(0x80 | (code >> 12 & 0x3F));
      put(0x80 | (code >> 6 & 0x3F));
      put(0x80 | (code & 0x3F));
    }
    return true;
  }

  bool read_string(std::string* text) {
    // The caller has already seen the opening quote at at_. Bytes are appended to *text, so it
    // must arrive empty.
    ++at_;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
      if (c != '\\') {
        text->push_back(c);
        continue;
      }
      // A backslash as the last byte leaves the loop for the same message as a missing quote.
      if (at_ == text_.size()) break;
      const char escape = text_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          text->push_back(escape);
          break;
        case 'b':
          text->push_back('\b');
          break;
        case 'f':
          text->push_back('\f');
          break;
        case 'n':
          text->push_back('\n');
          break;
        case 'r':
          text->push_back('\r');
          break;
        case 't':
          text->push_back('\t');
          break;
        case 'u':
          if (!read_code_point(text)) return false;
          break;
        default:
          return fail("an unknown escape in a string");
      }
    }
    return fail("a string that does not end");
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string problem_;
};

}  // namespace

bool read_json(std::string_view text, JsonValue* value, std::string* problem) {
  Reader reader(text);
  // Read into a local first, so a failure leaves the caller's *value as it was.
  JsonValue read;
  if (!reader.document(&read)) {
    *problem = reader.problem();
    return false;
  }
  *value = std::move(read);
  return true;
}

}  // namespace vandrel
