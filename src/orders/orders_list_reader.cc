// The orders list's syntax, applied to the text in memory one section at a
// time, as questions about that section arrive.
#include "orders/orders_list_reader.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "orders/integer_text.h"

namespace vandrel {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

char fold_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_case(c);
  return out;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_case(a[i]) != fold_case(b[i])) return false;
  }
  return true;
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
  return text.substr(start, end - start);
}

}  // namespace

bool OrdersListReader::open(const std::filesystem::path& path,
                            std::optional<OrdersListReader>* out) {
  std::error_code ec;
  // Only a regular file has a size to read; a directory, a device or a FIFO
  // is no list.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<char> text;
  bool read_error = false;
  try {
    // Room for the whole file at once, so the text takes its size and no
    // more; a file too large for memory cannot be read and is no list.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec) text.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      text.insert(text.end(), buffer, buffer + got);
    }
    read_error = std::ferror(file) != 0;
  } catch (const std::bad_alloc&) {
    read_error = true;
  } catch (const std::length_error&) {
    read_error = true;
  }
  std::fclose(file);
  if (read_error) return false;
  out->emplace(OrdersListReader(std::move(text)));
  return true;
}

OrdersListReader OrdersListReader::from_text(std::string_view text) {
  return OrdersListReader(std::vector<char>(text.begin(), text.end()));
}

OrdersListReader::OrdersListReader(std::vector<char> text) : text_(std::move(text)) {}

const OrdersListReader::Section& OrdersListReader::section(std::string_view name) const {
  for (const Section& known : sections_) {
    if (same_name(known.name, name)) return known;
  }
  // First question about this section: gather its keys from every heading
  // that names it. Only sections asked for are kept, so memory beyond the
  // text grows with them alone, whatever else the file holds.
  Section& found = sections_.emplace_back();
  found.name = name;
  std::string_view text(text_.data(), text_.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bool inside = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view line = trim_blanks(next_line(text, &pos));
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close != std::string_view::npos) inside = same_name(trim_blanks(line.substr(1, close - 1)), name);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inside || equals == std::string_view::npos) continue;
    const std::string_view key = trim_blanks(line.substr(0, equals));
    if (key.empty()) continue;
    std::string_view value = unquote(trim_blanks(line.substr(equals + 1)));
    if (value.size() > kMaxValueLength) value = value.substr(0, kMaxValueLength);
    found.entries.push_back({key, value});
  }

  std::unordered_set<std::string> listed;
  std::size_t used = 1;  // the terminator that ends the whole list
  for (const Entry& entry : found.entries) {
    if (!listed.insert(folded(entry.name)).second) continue;
    used += entry.name.size() + 1;
    if (used > kKeyListBytes) break;
    found.keys.push_back(entry.name);
  }
  return found;
}

const std::vector<std::string_view>& OrdersListReader::key_list(std::string_view name) const {
  return section(name).keys;
}

std::string_view OrdersListReader::value_text(std::string_view section,
                                              std::string_view key) const {
  for (const Entry& entry : this->section(section).entries) {
    if (same_name(entry.name, key)) return entry.value;
  }
  return {};
}

bool OrdersListReader::section_has_keys(std::string_view section) const {
  return !key_list(section).empty();
}

bool OrdersListReader::key_exists(std::string_view section, std::string_view key) const {
  for (const std::string_view name : key_list(section)) {
    if (same_name(name, key)) return true;
  }
  return false;
}

std::int32_t OrdersListReader::read_int(std::string_view section, std::string_view key,
                                        std::int32_t fallback) const {
  return parse_integer_text(value_text(section, key)).value_or(fallback);
}

}  // namespace vandrel
