// The fields of record lines, written and read.
#include "cli/batch/record_text.h"

#include <cstdio>

namespace vandrel {

std::string hex_field(std::uint64_t value) {
  // Room for 16 digits and the closing zero.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

std::string escaped_field(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string field;
  for (const char c : text) {
    // A plain char may be negative from 0x80 up, which would break the comparisons and the index
    // into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F && byte != '%') {
      field.push_back(c);
    } else {
      // Escaping '%' itself keeps the field reversible: "a b%" becomes "a%20b%25".
      field.push_back('%');
      field.push_back(kHex[byte >> 4]);
      field.push_back(kHex[byte & 0x0F]);
    }
  }
  return field;
}

std::optional<std::string> unescaped_field(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      text.push_back(field[i]);
      continue;
    }
    unsigned value = 0;
    // Both digits must be there: "%4" fails as 0 + 2 >= 2, while "%41" passes and gives "A".
    if (i + 2 >= field.size() || !number_field(field.substr(i + 1, 2), &value, 16)) {
      return std::nullopt;
    }
    text.push_back(static_cast<char>(value));
    i += 2;
  }
  return text;
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    // Two spaces in a row give an empty field between them, which changes the count that take_line
    // checks; one at the end adds none. The views point into the caller's text.
    fields.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return fields;
}

}  // namespace vandrel
