// Quoting for the shells of POSIX systems, which every command a message
// suggests is written for.
#include "words/shell_word.h"

namespace vandrel {

std::string shell_word(std::string_view name) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./,:@%+=").find(c) != std::string_view::npos;
  };
  bool quoted = name.empty();
  for (const char c : name) quoted = quoted || !plain(c);
  if (!quoted) return std::string(name);
  std::string word = "'";
  for (const char c : name) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace vandrel
