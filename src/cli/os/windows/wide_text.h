// Text between the program's UTF-8, in which it holds every name and
// message, and the UTF-16 of Windows' wide calls.
#ifndef VANDREL_CLI_OS_WINDOWS_WIDE_TEXT_H_
#define VANDREL_CLI_OS_WINDOWS_WIDE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace vandrel {

// REQUIRES: text.size() <= INT_MAX (names, messages and console pieces are
//           far shorter)
// `text` in UTF-16; a byte that is no part of valid UTF-8 becomes U+FFFD.
// Names are valid UTF-8 by the time they get here: they come from the wide
// command line (program_arguments.h) or from the file system's own names.
std::wstring utf16_from_utf8(std::string_view text);

// REQUIRES: text.size() <= INT_MAX / 3
// `text` in UTF-8; nullopt when it is no valid UTF-16 (an unpaired
// surrogate), which no UTF-8 text can stand for.
std::optional<std::string> utf8_from_utf16(std::wstring_view text);

// REQUIRES: text.size() <= INT_MAX / 3
// `text` in UTF-8, an unpaired surrogate as U+FFFD: for showing a name that
// no UTF-8 text can stand for.
std::string utf8_replacing(std::wstring_view text);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_WIDE_TEXT_H_
