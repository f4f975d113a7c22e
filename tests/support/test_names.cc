// Test names from case texts: the words of a text, with every sign spelled.
#include "test_names.h"

#include <cstdio>

namespace vandrel::testing {
namespace {

// Plain ASCII ranges, so the result does not depend on the locale, and bytes from 0x80 up are not
// word characters.
bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string spelled(char c) {
  switch (c) {
    case ' ':
      return "sp";
    case '\t':
      return "tab";
    case '\n':
      return "lf";
    case '\r':
      return "cr";
    case '\0':
      return "nul";
    case '+':
      return "plus";
    case '-':
      return "minus";
    case '$':
      return "dollar";
    case '.':
      return "dot";
    case '=':
      return "eq";
    case '"':
      return "quote";
    case '\'':
      return "apos";
    case ';':
      return "semicolon";
    case '#':
      return "hash";
    case '!':
      return "bang";
    case '&':
      return "amp";
    case ':':
      return "colon";
    default: {
      char hex[4];
      // The cast keeps a negative char from widening to eight digits: byte 0xEF gives "xEF", which
      // fills the buffer with its closing zero.
      std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
      return hex;
    }
  }
}

// Splits `text` into words; `separates(text, i)` says whether byte i only
// separates words instead of being spelled.
template <typename Separates>
std::string name_from(std::string_view text, Separates separates) {
  std::string name;
  const auto add_word = [&name](std::string_view word) {
    if (!name.empty()) name += '_';
    name += word;
  };
  std::size_t i = 0;
  // For "a=$1" the words are "a", "eq", "dollar" and "1", joined as "a_eq_dollar_1".
  while (i < text.size()) {
    if (is_word_char(text[i])) {
      std::size_t end = i;
      while (end < text.size() && is_word_char(text[end])) ++end;
      add_word(text.substr(i, end - i));
      i = end;
    } else {
      // A separating byte adds nothing, so a run of blanks counts as one.
      if (!separates(text, i)) add_word(spelled(text[i]));
      ++i;
    }
  }
  // Also reached when the text holds nothing but separators.
  return name.empty() ? "empty" : name;
}

}  // namespace

std::string literal_test_name(std::string_view text) {
  return name_from(text, [](std::string_view, std::size_t) { return false; });
}

std::string description_test_name(std::string_view text) {
  return name_from(text, [](std::string_view t, std::size_t i) {
    if (t[i] == ' ') return true;
    // The bounds are tested before the neighbours are read. "-5" becomes "minus_5" and "1-2"
    // becomes "1_minus_2", because only letters on both sides make a hyphen a separator.
    return t[i] == '-' && i > 0 && i + 1 < t.size() && is_letter(t[i - 1]) && is_letter(t[i + 1]);
  });
}

}  // namespace vandrel::testing
