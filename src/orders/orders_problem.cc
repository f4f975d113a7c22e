// The words for each kind of refusal.
#include "orders/orders_problem.h"

#include "words/counted_words.h"

namespace vandrel {
namespace {

// "a or b", "a, b or c".
std::string words_text(std::span<const std::string_view> words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // With three words, i = 1 gets ", " and i = 2, the last, gets " or "; with two, the single
    // joint is " or ". One word stands alone.
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace

std::string OrdersProblem::describe() const {
  const std::string where = "[" + std::string(section) + "] ";
  const std::string setting = where + key + " = " + value;
  const std::string range_words = range_text(range);
  // `row` is dereferenced for MissingKey and UnknownWord, so a problem of those kinds must carry
  // one; a missing section has none.
  switch (kind) {
    case Kind::MissingSection:
      return "section [" + std::string(section) + "] is missing or has no keys";
    case Kind::MissingKey:
      // Only retuning has keys that its section needs when active.
      return where + "has no key '" + key + "'" +
             (row->need == KeyNeed::kWhenActive ? ", which retuning needs when active" : "");
    case Kind::OutOfRange:
      return setting + " is outside " + range_words;
    case Kind::NotANumber:
      return setting + " is not a number (it must be " + range_words + ")";
    case Kind::AboveChannelCount:
      // With 4 channels this reads, for example, "[CHCONV] 2 = 9: the module has 4 channels".
      return setting + ": " + module_channels_text(static_cast<int>(range.high));
    case Kind::UnknownWord:
      return setting + " is not a " + std::string(row->words_name) + " (it must be " +
             words_text(row->words) + ")";
  }
  return setting;
}

// `channels` must not be negative: the cast to an unsigned type would turn -1 into a huge count.
std::string module_channels_text(int channels) {
  return "the module has " + counted(static_cast<std::uint64_t>(channels), "channel", "channels");
}

}  // namespace vandrel
