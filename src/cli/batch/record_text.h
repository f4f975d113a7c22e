// The text of the lines a batch keeps in its journal and in the record of
// conversions in place: fields separated by spaces, a path with every byte
// outside printable ASCII, the space and '%' written as %XX, numbers in
// decimal or 16 hexadecimal digits.
#ifndef VANDREL_CLI_BATCH_RECORD_TEXT_H_
#define VANDREL_CLI_BATCH_RECORD_TEXT_H_

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

// `value` as 16 hexadecimal digits.
std::string hex_field(std::uint64_t value);

// `text` as one field: %XX for what is not printable ASCII, a space or '%'.
std::string escaped_field(std::string_view text);

// The text of an escaped field; nullopt when a %XX is cut or no number.
std::optional<std::string> unescaped_field(std::string_view field);

// The fields of `line`, which holds no line feed.
std::vector<std::string_view> fields_of(std::string_view line);

// Reads the whole of `text` as a number in `base`; false when it is not one.
template <typename Number>
bool number_field(std::string_view text, Number* value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Calls `take` with each whole line of `text` (without its line feed); a
// last line without its line feed, cut when a run was killed, is passed
// over.
template <typename Take>
void for_each_whole_line(std::string_view text, Take take) {
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    take(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_RECORD_TEXT_H_
