// The reader over a conversion orders list: an initialization-style text of
// "[SECTION]" headings and "key=value" lines, held in memory and parsed
// once, with the line of every heading and key kept for messages.
#ifndef VANDREL_ORDERS_ORDERS_LIST_READER_H_
#define VANDREL_ORDERS_ORDERS_LIST_READER_H_

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orders/list_notes.h"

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
// Whatever the reader passes over is noted, with its line, for warnings.
class OrdersListReader {
 public:
  // A section's key names, each with a terminator and one terminator more,
  // are seen within this many bytes, and a value's text is cut to this many
  // characters. Lists written for earlier versions rely on both bounds: a
  // name past the first or text past the second has never been read.
  static constexpr std::size_t kKeyListBytes = 16384;
  static constexpr std::size_t kMaxValueLength = 2047;

  // Offsets into the text are 32-bit: a text holds fewer bytes than this.
  static constexpr std::size_t kMaxTextBytes = UINT32_MAX;

  // REQUIRES: text.size() < kMaxTextBytes
  // A reader over `text`, which it keeps.
  explicit OrdersListReader(std::vector<char> text);

  // REQUIRES: text.size() < kMaxTextBytes
  // A reader over a copy of `text`.
  static OrdersListReader from_text(std::string_view text);

  OrdersListReader(OrdersListReader&&) = default;
  OrdersListReader& operator=(OrdersListReader&&) = default;

  // The whole text as it was given.
  std::string_view text() const { return {text_.data(), text_.size()}; }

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
  // The line (from 1) of the value that value_text gives; 0 when absent.
  std::uint32_t line_of(std::string_view section, std::string_view key) const;

  // A note for each section whose name is none of `read`, at its first
  // heading, naming the read section it is one edit away from (a letter
  // inserted, removed or replaced, or two neighbours swapped), if any.
  ListNotes unread_section_notes(std::span<const std::string_view> read) const;

  // Lines that are no heading, key or comment, and keys outside a section.
  const ListNotes& syntax_notes() const { return syntax_notes_; }
  // For one section: keys past the key-name bound, repeated keys whose later
  // value is not used, and values cut to kMaxValueLength.
  const ListNotes& section_notes(std::string_view section) const;

 private:
  // A heading or key line, as offsets into the text: 20 bytes a line, so
  // the parsed list stays a small multiple of its text whatever it holds.
  struct Record {
    std::uint32_t line;
    std::uint32_t name_at;
    std::uint32_t name_size;
    std::uint32_t value_at;    // kHeading for headings
    std::uint32_t value_size;  // before the cut to kMaxValueLength
  };
  static constexpr std::uint32_t kHeading = UINT32_MAX;

  struct Section {
    std::string name;  // as first asked for
    // The records of its key lines, repeats included, as [begin, end) runs:
    // one run for each heading that names it.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    std::vector<std::string_view> keys;  // the key list, as bounded above
    ListNotes notes;
  };

  // Parses the text; records the headings, keys and notes when `store`.
  // Returns the number of records.
  std::size_t parse(bool store);
  std::string_view name_of(const Record& record) const;
  std::string_view value_of(const Record& record) const;
  // The named section (none when it is absent), gathered from the records on
  // first use and kept for later questions.
  const Section& section(std::string_view name) const;
  // Calls visit(record) for the section's key lines in file order while it
  // returns true.
  template <typename Visit>
  void for_each_entry(const Section& section, Visit visit) const {
    for (const auto& [begin, end] : section.entries) {
      for (std::uint32_t i = begin; i < end; ++i) {
        if (!visit(records_[i])) return;
      }
    }
  }
  // The key's first line in the section; nullptr when absent.
  const Record* first_entry(std::string_view section, std::string_view key) const;

  std::vector<char> text_;  // names and values point into this buffer
  std::vector<Record> records_;
  ListNotes syntax_notes_;
  mutable std::deque<Section> sections_;  // a deque: references stay valid
};

}  // namespace vandrel

#endif  // VANDREL_ORDERS_ORDERS_LIST_READER_H_
