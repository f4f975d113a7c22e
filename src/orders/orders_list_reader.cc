// The orders list's syntax, applied once to the whole text when it is read;
// sections are gathered from the parsed lines as questions about them arrive.
#include "orders/orders_list_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "orders/edit_distance.h"
#include "orders/integer_text.h"
#include "orders/names.h"

namespace vandrel {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The next line of `text` from `*pos` on, without its end; advances *pos
// past the LF, CRLF or CR that ends it.
std::string_view next_line(std::string_view text, std::size_t* pos) {
  const std::size_t start = *pos;
  const std::size_t end = text.find_first_of("\r\n", start);
  if (end == std::string_view::npos) {
    *pos = text.size();
    return text.substr(start);
  }
  *pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  // For "a\r\nb" the search stops at index 1, so the line is "a" and *pos becomes 3, past both end
  // characters; a CR before anything but LF moves *pos by one.
  return text.substr(start, end - start);
}

// A name as the list shows it in messages: cut when long.
std::string shown(std::string_view name) {
  constexpr std::size_t kShown = 40;
  return name.size() <= kShown ? std::string(name) : std::string(name.substr(0, kShown)) + "...";
}

}  // namespace

OrdersListReader OrdersListReader::from_text(std::string_view text) {
  return OrdersListReader(std::vector<char>(text.begin(), text.end()));
}

OrdersListReader::OrdersListReader(std::vector<char> text) : text_(std::move(text)) {
  // Counted first, so the records take exactly their room: a vector left to
  // grow by doubling would hold up to twice that at its peak.
  records_.reserve(parse(false));
  // This pass must take the same branches as the counting pass, or the reserved room would not
  // match. Both read text_, which the initializer has filled by then.
  parse(true);
}

std::size_t OrdersListReader::parse(bool store) {
  const std::string_view whole(text_.data(), text_.size());
  std::string_view text = whole;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // `part` must be a view into text_, not a copy, since its offset is a pointer difference. It is
  // measured from `whole`, which still includes a skipped byte-order mark, and the kMaxTextBytes
  // precondition makes it fit 32 bits.
  const auto at = [&](std::string_view part) {
    return static_cast<std::uint32_t>(part.data() - whole.data());
  };
  // Set by the first closed heading and not cleared afterwards, so keys below a later heading
  // without "]" join the section above it.
  bool in_section = false;
  std::uint32_t line_number = 0;
  std::size_t pos = 0;
  std::size_t records = 0;
  const auto note = [&](auto make_text) {
    if (store) syntax_notes_.add_made(line_number, make_text);
  };
  while (pos < text.size()) {
    ++line_number;
    const std::string_view line = trim_blanks(next_line(text, &pos));
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) {
        note([&] { return "heading without ']' is ignored: " + shown(line); });
        continue;
      }
      // For "[ AB ] x", close is 5 and the four characters from index 1 are trimmed to "AB". "[]"
      // gives an empty name and still counts as a heading.
      const std::string_view name = trim_blanks(line.substr(1, close - 1));
      ++records;
      if (store) {
        records_.push_back(
            {line_number, at(name), static_cast<std::uint32_t>(name.size()), kHeading, 0});
      }
      in_section = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    // Without "=", equals is npos and substr takes the whole line, so this is valid even before
    // the test below.
    const std::string_view key = trim_blanks(line.substr(0, equals));
    if (equals == std::string_view::npos || key.empty()) {
      note([&] { return "line is not a section, key or comment: " + shown(line); });
      continue;
    }
    if (!in_section) {
      note([&] { return "key '" + shown(key) + "' before any section is not read"; });
      continue;
    }
    ++records;
    if (store) {
      // Blanks are trimmed before the quotes come off, so a value quoted as " x " keeps the blanks
      // inside its quotes.
      const std::string_view value = unquote(trim_blanks(line.substr(equals + 1)));
      records_.push_back({line_number, at(key), static_cast<std::uint32_t>(key.size()), at(value),
                          static_cast<std::uint32_t>(value.size())});
    }
  }
  return records;
}

std::string_view OrdersListReader::name_of(const Record& record) const {
  return {text_.data() + record.name_at, record.name_size};
}

std::string_view OrdersListReader::value_of(const Record& record) const {
  // The cut is applied on reading: a 3000-character value gives its first 2047, while the record
  // keeps 3000 for the note made in section().
  return {text_.data() + record.value_at,
          std::min<std::size_t>(record.value_size, kMaxValueLength)};
}

// An absent section is stored too, with no entries, so asking again does not rescan the records.
// This const method can append to sections_, so calls from several threads need outside locking.
const OrdersListReader::Section& OrdersListReader::section(std::string_view name) const {
  for (const Section& known : sections_) {
    if (same_name(known.name, name)) return known;
  }
  // First question about this section: gather its keys from every heading
  // that names it. Only sections asked for are kept.
  Section& found = sections_.emplace_back();
  found.name = name;
  for (std::uint32_t i = 0; i < records_.size(); ++i) {
    if (records_[i].value_at != kHeading || !same_name(name_of(records_[i]), name)) continue;
    // For the records heading, key, key, heading, end becomes 3: the run is [1, 3), and setting i
    // to 2 lets the loop's increment land on the next heading. A heading without keys adds no run.
    std::uint32_t end = i + 1;
    while (end < records_.size() && records_[end].value_at != kHeading) ++end;
    if (end > i + 1) found.entries.push_back({i + 1, end});
    i = end - 1;
  }

  // The first line of each listed name, folded, sorted by name: at most
  // kKeyListBytes of names are listed, so inserting in place stays cheap.
  struct FirstLine {
    std::string name;
    std::uint32_t line;
  };
  std::vector<FirstLine> first_line;
  std::size_t used = 1;  // the terminator that ends the whole list
  std::size_t unseen = 0;
  for_each_entry(found, [&](const Record& record) {
    const std::string_view key = name_of(record);
    // Once one key has crossed the bound, those after it are neither listed nor checked for
    // repeats, even short ones that would fit, and one note covers them all.
    if (unseen == 0) {
      std::string name = folded(key);
      const auto listed = std::lower_bound(
          first_line.begin(), first_line.end(), name,
          [](const FirstLine& entry, const std::string& sought) { return entry.name < sought; });
      // lower_bound gives the equal name if it is listed, else the place that keeps the order. A
      // repeat returns before `used` grows, so it takes no room from the bound.
      if (listed != first_line.end() && listed->name == name) {
        const std::uint32_t first = listed->line;
        found.notes.add_made(record.line, [&] {
          return "[" + found.name + "] " + shown(key) + " repeats line " + std::to_string(first) +
                 "; the value there is used";
        });
        return true;
      }
      first_line.insert(listed, {std::move(name), record.line});
      // Two keys "active" and "method" bring used to 1 + 7 + 7 = 15; a total of exactly
      // kKeyListBytes still fits.
      used += key.size() + 1;
      if (used <= kKeyListBytes) {
        // The view comes from text_, not from the folded copy, so it keeps the list's spelling and
        // outlives first_line.
        found.keys.push_back(key);
        if (record.value_size > kMaxValueLength) {
          found.notes.add(record.line, "[" + found.name + "] " + shown(key) +
                                           ": value cut to its first " +
                                           std::to_string(kMaxValueLength) + " characters");
        }
        return true;
      }
      found.notes.add(record.line, "[" + found.name + "] " + shown(key) +
                                       " and the keys after it lie past the " +
                                       std::to_string(kKeyListBytes) +
                                       "-byte limit on key names and are not seen");
    }
    ++unseen;
    return true;
  });
  return found;
}

const std::vector<std::string_view>& OrdersListReader::key_list(std::string_view name) const {
  return section(name).keys;
}

const OrdersListReader::Record* OrdersListReader::first_entry(std::string_view section,
                                                              std::string_view key) const {
  const Record* first = nullptr;
  // `this->` is needed because the parameter hides the method of that name. Returning false at the
  // first match stops the walk, which is what makes the first value of a repeated key win.
  for_each_entry(this->section(section), [&](const Record& record) {
    if (same_name(name_of(record), key)) first = &record;
    return first == nullptr;
  });
  return first;
}

std::string_view OrdersListReader::value_text(std::string_view section,
                                              std::string_view key) const {
  const Record* entry = first_entry(section, key);
  return entry != nullptr ? value_of(*entry) : std::string_view();
}

std::uint32_t OrdersListReader::line_of(std::string_view section, std::string_view key) const {
  const Record* entry = first_entry(section, key);
  return entry != nullptr ? entry->line : 0;
}

bool OrdersListReader::section_has_keys(std::string_view section) const {
  return !key_list(section).empty();
}

bool OrdersListReader::key_exists(std::string_view section, std::string_view key) const {
  // Goes by the bounded key list, while first_entry searches the records themselves: a key past
  // kKeyListBytes does not exist here, though value_text can still find it.
  for (const std::string_view name : key_list(section)) {
    if (same_name(name, key)) return true;
  }
  return false;
}

std::int32_t OrdersListReader::read_int(std::string_view section, std::string_view key,
                                        std::int32_t fallback) const {
  return parse_integer_text(value_text(section, key)).value_or(fallback);
}

ListNotes OrdersListReader::unread_section_notes(std::span<const std::string_view> read) const {
  ListNotes notes;
  std::vector<std::string> reported;  // folded; as many as notes are kept
  for (const Record& record : records_) {
    if (record.value_at != kHeading) continue;
    const std::string_view name = name_of(record);
    bool known = false;
    for (const std::string_view read_name : read) known = known || same_name(name, read_name);
    const std::string key = folded(name);
    // Folded names are compared, so unread headings [Foo] and [FOO] share one note, at the first
    // of them.
    if (known || std::find(reported.begin(), reported.end(), key) != reported.end()) continue;
    std::string text = "section [" + shown(name) + "] is never read";
    // The first name in `read` at distance one wins: [CHCON] is one letter short of CHCONV, so the
    // note suggests that section.
    for (const std::string_view read_name : read) {
      // One letter off, or two neighbours swapped ([SRCNOV]).
      if (damerau_distance(key, folded(read_name)) == 1) {
        text += "; did you mean [" + std::string(read_name) + "]?";
        break;
      }
    }
    // Bounds the memory and the search on a list with many unknown sections; a name beyond the
    // kKept remembered ones is handed to notes.add again at each of its headings.
    if (reported.size() < ListNotes::kKept) reported.push_back(key);
    notes.add(record.line, std::move(text));
  }
  return notes;
}

const ListNotes& OrdersListReader::section_notes(std::string_view name) const {
  return section(name).notes;
}

}  // namespace vandrel
