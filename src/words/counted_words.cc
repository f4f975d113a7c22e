// Counts in words.
#include "words/counted_words.h"

namespace vandrel {

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count);
  text += ' ';
  // Only a count of exactly 1 takes the singular, so 0 gives "0 notes".
  text += count == 1 ? one : many;
  return text;
}

}  // namespace vandrel
