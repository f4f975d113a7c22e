// Counts in words: "1 note", "2 notes". Every message that counts things
// says them this way.
#ifndef VANDREL_WORDS_COUNTED_WORDS_H_
#define VANDREL_WORDS_COUNTED_WORDS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vandrel {

// `count`, a space and `one` when count is 1, else `many`.
std::string counted(std::uint64_t count, std::string_view one, std::string_view many);

// "1 note", "N notes".
inline std::string notes_text(std::uint64_t count) { return counted(count, "note", "notes"); }

}  // namespace vandrel

#endif  // VANDREL_WORDS_COUNTED_WORDS_H_
