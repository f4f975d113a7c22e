// The reader over a conversion orders list: an initialization-style text of
// "[SECTION]" headings and "key=value" lines, taken into memory once.
#ifndef VANDREL_ORDERS_ORDERS_LIST_READER_H_
#define VANDREL_ORDERS_ORDERS_LIST_READER_H_

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

// Syntax:
// - a UTF-8 byte-order mark at the start is skipped; lines end in LF, CRLF
//   or CR;
// - blank lines and lines whose first non-blank character is ";" or "#" are
//   comments ("blank" is space or tab throughout);
// - "[" name "]" starts a section, blanks around the name dropped and text
//   after "]" ignored; a line that opens "[" without closing it is ignored;
// - name "=" value, split at the first "=", is a key; blanks around name and
//   value are dropped and a value wrapped in a matching pair of double or
//   single quotes loses them; other text after the value is part of it;
// - lines without "=", empty names and keys before the first section are
//   not keys;
// - section and key names compare without regard to ASCII letter case; a
//   repeated section continues the first, a repeated key keeps its first
//   value and is listed once.
class OrdersListReader {
 public:
  // A section's key names, each with a terminator and one terminator more,
  // are seen within this many bytes.
  static constexpr std::size_t kKeyListBytes = 16384;
  // A value's text is cut to this many characters.
  static constexpr std::size_t kMaxValueLength = 2047;

  // Reads the file at `path` whole. Returns false, leaving *out untouched,
  // when it is not a regular file or cannot be read.
  static bool open(const std::filesystem::path& path, std::optional<OrdersListReader>* out);

  // A reader over `text` as if it were the file's content.
  static OrdersListReader from_text(std::string_view text);

  OrdersListReader(OrdersListReader&&) = default;
  OrdersListReader& operator=(OrdersListReader&&) = default;

  // The section's key names in file order; empty when it is absent.
  const std::vector<std::string_view>& key_list(std::string_view section) const;
  // The key's value text; empty when the key is absent.
  std::string_view value_text(std::string_view section, std::string_view key) const;
  bool section_has_keys(std::string_view section) const;
  bool key_exists(std::string_view section, std::string_view key) const;
  // The key's value by the integer text rules, or `fallback` when that text
  // is not a number (an absent key and an empty value included).
  std::int32_t read_int(std::string_view section, std::string_view key,
                        std::int32_t fallback) const;

 private:
  struct Entry {
    std::string_view name;
    std::string_view value;
  };
  struct Section {
    std::string name;                    // as first asked for
    std::vector<Entry> entries;          // every key line, repeats included
    std::vector<std::string_view> keys;  // the key list, as bounded above
  };

  explicit OrdersListReader(std::vector<char> text);
  // The named section's keys (none when it is absent), read from the text
  // on first use and kept for later questions.
  const Section& section(std::string_view name) const;

  std::vector<char> text_;  // the views below point into this buffer
  mutable std::deque<Section> sections_;  // a deque: references stay valid
};

}  // namespace vandrel

#endif  // VANDREL_ORDERS_ORDERS_LIST_READER_H_
