// The name of the temporary file an output is written to before it takes
// its own name: ".vandrel-" and six letters or digits, short whatever the
// target's name, so it fits in every directory that takes the target. The
// manual page gives the pattern, so that a user can find one that a crash
// left behind.
#ifndef VANDREL_CLI_OS_TEMPORARY_NAME_H_
#define VANDREL_CLI_OS_TEMPORARY_NAME_H_

#include <string_view>

namespace vandrel {

inline constexpr std::string_view kTemporaryPrefix = ".vandrel-";
inline constexpr int kTemporaryLetters = 6;

// True when `name` has the pattern above.
inline bool is_temporary_name(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) ||
      name.size() != kTemporaryPrefix.size() + kTemporaryLetters) {
    return false;
  }
  for (const char c : name.substr(kTemporaryPrefix.size())) {
    const bool letter_or_digit =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_TEMPORARY_NAME_H_
