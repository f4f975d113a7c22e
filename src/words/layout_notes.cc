// What is said of a module's layout in more than one report.
#include "words/layout_notes.h"

namespace vandrel {

std::string hidden_patterns_text(int first, int last) {
  const std::string named = first == last
                                ? "pattern " + std::to_string(first)
                                : "patterns " + std::to_string(first) + ".." + std::to_string(last);
  return "the order table names " + named +
         " only past the song's end, and the file has no room for " +
         (first == last ? "it" : "them") + ": taken as not stored";
}

}  // namespace vandrel
