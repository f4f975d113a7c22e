// A name as one word of a shell command, so that a command a message
// suggests works when it is pasted as printed.
#ifndef VANDREL_WORDS_SHELL_WORD_H_
#define VANDREL_WORDS_SHELL_WORD_H_

#include <string>
#include <string_view>

namespace vandrel {

// `name` as it stands when it holds only letters, digits and "-_./,:@%+=",
// else in single quotes, each quote written '\''.
std::string shell_word(std::string_view name);

}  // namespace vandrel

#endif  // VANDREL_WORDS_SHELL_WORD_H_
