// A small writer of compact JSON text for the reports that scripts and the
// browser page read. Strings are byte strings: every byte outside printable
// ASCII is written as \u00XX (a line feed as \n), so each byte maps to one
// code point U+0000..U+00FF and the original bytes can be recovered. File
// names are text instead (see file_name).
#ifndef VANDREL_JSON_JSON_WRITER_H_
#define VANDREL_JSON_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // REQUIRES: inside an object, before each of its values
  JsonWriter& key(std::string_view name);

  JsonWriter& string(std::string_view bytes);
  // A file's name as text: valid UTF-8 stays as it is (control characters
  // escaped), and each byte that is not part of valid UTF-8 becomes \udcXX,
  // the surrogate escape that Python's os.fsdecode uses, so that
  // os.fsencode gives the exact bytes back.
  JsonWriter& file_name(std::string_view bytes);
  JsonWriter& number(std::int64_t value);
  // A number with exactly two digits after the point, rounded as "%.2f".
  // REQUIRES: `value` is finite and |value| < 2^53 / 100.
  JsonWriter& two_decimals(double value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();
  // REQUIRES: inside an object, not after a key; `members` is one or more
  // members as this writer writes them ("key":value, separated by commas)
  // Appends `members` as they are: what an earlier document held.
  JsonWriter& members(std::string_view members);

  // REQUIRES: every object and array has been ended
  const std::string& text() const { return out_; }

 private:
  // The comma before a value or key that is not the first of its container.
  void separate();
  // One ASCII character inside a string, escaped where JSON needs it.
  void ascii(char c);
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);

  std::string out_;
  std::vector<bool> has_items_;  // one entry per open container
  bool after_key_ = false;
};

}  // namespace vandrel

#endif  // VANDREL_JSON_JSON_WRITER_H_
