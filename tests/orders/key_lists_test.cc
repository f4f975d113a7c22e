// The key lists of --help and of the manual page against the orders table:
// each names every key of its section with the range, words, default and
// need that the table gives it, and nothing the table does not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/help_text.h"
#include "orders/orders_schema.h"

namespace vandrel {
namespace {

// Words joined by single spaces.
std::string squeezed(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<const OrdersKey*> keys_of(std::string_view section) {
  std::vector<const OrdersKey*> keys;
  for (const OrdersKey* key : kOrdersKeys) {
    if (key->section == section) keys.push_back(key);
  }
  return keys;
}

// Every match of `pattern` in `text`, as the texts of its first groups.
std::vector<std::vector<std::string>> matches(const std::string& text, const std::string& pattern) {
  std::vector<std::vector<std::string>> found;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
       it != std::sregex_iterator(); ++it) {
    std::vector<std::string> groups;
    for (std::size_t i = 1; i < it->size(); ++i) groups.push_back((*it)[i].str());
    found.push_back(groups);
  }
  return found;
}

// --help's orders list in brief: for each section, in order, the text of
// its entry ("  [SRCONV]  ..." and the lines indented below it).
std::vector<std::pair<std::string, std::string>> help_entries() {
  std::vector<std::pair<std::string, std::string>> entries;
  bool in_list = false;
  for (const std::string& line : lines_of(help_text())) {
    if (line.starts_with("The orders list has ")) {
      in_list = true;
    } else if (in_list && line.empty()) {
      break;
    } else if (in_list && line.starts_with("  [")) {
      const std::size_t close = line.find(']');
      entries.emplace_back(line.substr(3, close - 3), line.substr(close + 1));
    } else if (in_list && !entries.empty()) {
      entries.back().second += " " + line;
    }
  }
  for (auto& [section, text] : entries) text = squeezed(text);
  return entries;
}

TEST(KeyLists, HelpNamesEachKeyAsTheTableHoldsIt) {
  const auto entries = help_entries();
  ASSERT_EQ(entries.size(), kOrdersSections.size());
  for (std::size_t s = 0; s < entries.size(); ++s) {
    const auto& [section, text] = entries[s];
    SCOPED_TRACE(section + ": " + text);
    EXPECT_EQ(section, kOrdersSections[s]);
    for (const OrdersKey* key : keys_of(section)) {
      const std::string name(key->name);
      const std::string range = range_text(key->range);
      switch (key->kind) {
        case KeyKind::kSwitch:
          EXPECT_TRUE(text.starts_with(name + "=1 ")) << name;
          break;
        case KeyKind::kNumber:
          EXPECT_NE(text.find(name + " (" + range + ")"), std::string::npos) << name;
          break;
        case KeyKind::kSampleNumbers:
          EXPECT_NE(text.find("1.." + std::to_string(key->keys) + " = "), std::string::npos);
          EXPECT_NE(text.find("(" + range + ")"), std::string::npos);
          break;
        case KeyKind::kChannelNumbers:
          EXPECT_NE(text.find("(both from " + std::to_string(key->range.low) + ")"),
                    std::string::npos);
          break;
        case KeyKind::kWord:
          EXPECT_NE(text.find(name + "=" + std::string(key->words[0]) + " (the default)"),
                    std::string::npos);
          for (const std::string_view word : key->words) {
            EXPECT_NE(text.find(name + "=" + std::string(word) + " "), std::string::npos) << word;
          }
          break;
      }
    }
    // Every range the entry gives, and every key it sets to a value, is one
    // of the table's.
    for (const auto& found : matches(text, R"(\((-?\d+\.\.-?\d+)\))")) {
      bool known = false;
      for (const OrdersKey* key : keys_of(section)) {
        known = known || (key->kind != KeyKind::kSwitch && key->kind != KeyKind::kWord &&
                          range_text(key->range) == found[0]);
      }
      EXPECT_TRUE(known) << found[0];
    }
    for (const auto& found : matches(text, R"(([a-z_]+)=([a-z0-9]+))")) {
      bool known = false;
      for (const OrdersKey* key : keys_of(section)) {
        if (key->name != found[0]) continue;
        known = known || (key->kind == KeyKind::kSwitch && found[1] == "1");
        known = known || word_named(*key, found[1]).has_value();
      }
      EXPECT_TRUE(known) << found[0] << "=" << found[1];
    }
  }
}

std::vector<std::string> manual_lines() {
  std::ifstream in(std::string(VANDREL_SOURCE_DIR) + "/docs/vandrel.1");
  std::stringstream text;
  text << in.rdbuf();
  return lines_of(text.str());
}

// The tag that the manual page's list gives a key: its name, or its
// numbers, then when the list must hold it and the values it takes.
std::string manual_tag(const OrdersKey& key) {
  const std::string need = key.need == KeyNeed::kAlways       ? "always"
                           : key.need == KeyNeed::kWhenActive ? "when active"
                                                              : "optional";
  const std::string low = std::to_string(key.range.low);
  switch (key.kind) {
    case KeyKind::kSwitch:
      break;
    case KeyKind::kNumber:
      return ".BR " + std::string(key.name) + " \" (" + need + ", " + range_text(key.range) + ")\"";
    case KeyKind::kSampleNumbers:
      return ".BR 1 \" .. \" " + std::to_string(key.keys) + " \" (" + need + ", " +
             range_text(key.range) + ")\"";
    case KeyKind::kChannelNumbers:
      // The module's channel count bounds both.
      return ".BR 1 \" .. \" channels \" (" + need + ", " + low + "..channels)\"";
    case KeyKind::kWord:
      return ".BR " + std::string(key.name) + " \" (" + need + ", read when active)\"";
  }
  return ".BR " + std::string(key.name) + " \" (" + need + ")\"";
}

// A manual item's text without its requests: ".B periods" is "periods".
std::string plain(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    const bool request = line.starts_with(".B ") || line.starts_with(".BR ");
    text += " " + (request ? line.substr(line.find(' ') + 1) : line);
  }
  return squeezed(text);
}

TEST(KeyLists, ManualPageListsEachSectionsKeysAsTheTableHoldsThem) {
  const std::vector<std::string> lines = manual_lines();
  ASSERT_FALSE(lines.empty()) << "docs/vandrel.1 not read";
  for (const std::string_view section : kOrdersSections) {
    SCOPED_TRACE(section);
    const auto heading =
        std::find(lines.begin(), lines.end(), ".SS [" + std::string(section) + "]");
    ASSERT_NE(heading, lines.end());
    // Each ".TP" item: its tag and the lines that say what it does.
    std::vector<std::string> tags;
    std::vector<std::vector<std::string>> items;
    for (auto line = heading + 1; line != lines.end() && !line->starts_with(".SS"); ++line) {
      if (*line == ".TP" && line + 1 != lines.end()) {
        ++line;
        tags.push_back(*line);
        items.emplace_back();
      } else if (line->starts_with(".PP")) {
        break;
      } else if (!items.empty()) {
        items.back().push_back(*line);
      }
    }
    std::vector<std::string> expected;
    for (const OrdersKey* key : keys_of(section)) expected.push_back(manual_tag(*key));
    EXPECT_EQ(tags, expected);
    for (std::size_t i = 0; i < items.size() && i < keys_of(section).size(); ++i) {
      const OrdersKey& key = *keys_of(section)[i];
      if (key.kind != KeyKind::kWord) continue;
      const std::string text = plain(items[i]);
      EXPECT_NE(text.find(std::string(key.words[0]) + " (the default)"), std::string::npos) << text;
      for (const std::string_view word : key.words) {
        EXPECT_NE(text.find(" " + std::string(word) + " "), std::string::npos) << word;
      }
    }
  }
}

TEST(KeyLists, ManualPageGivesTheFallbackOfEachRequiredLimit) {
  std::string fallbacks;
  for (const OrdersKey* key : kOrdersKeys) {
    if (key->kind != KeyKind::kNumber || key->need != KeyNeed::kWhenActive) continue;
    fallbacks += (fallbacks.empty() ? "" : ", ") + std::to_string(*key->fallback);
  }
  std::string manual;
  for (const std::string& line : manual_lines()) manual += " " + line;
  EXPECT_NE(squeezed(manual).find("A required limit that is no number takes its default (" +
                                  fallbacks + ")"),
            std::string::npos)
      << fallbacks;
}

}  // namespace
}  // namespace vandrel
