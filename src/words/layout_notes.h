// What is said of a module's layout in more than one report: the patterns
// that the order table names but the file does not store.
#ifndef VANDREL_WORDS_LAYOUT_NOTES_H_
#define VANDREL_WORDS_LAYOUT_NOTES_H_

#include <string>

namespace vandrel {

// REQUIRES: first <= last
// That patterns first..last are named only past the song's end and taken
// as not stored.
std::string hidden_patterns_text(int first, int last);

}  // namespace vandrel

#endif  // VANDREL_WORDS_LAYOUT_NOTES_H_
