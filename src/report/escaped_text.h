// Bytes from outside the program (file names, list text, module bytes) as
// messages show them: printable ASCII only, so that no byte of theirs can
// reach a terminal as a control code.
#ifndef VANDREL_REPORT_ESCAPED_TEXT_H_
#define VANDREL_REPORT_ESCAPED_TEXT_H_

#include <string>
#include <string_view>

namespace vandrel {

// `bytes` with each byte outside printable ASCII (0x20..0x7E) written as
// "\xNN" (two capital hexadecimal digits), a line feed included, and each
// backslash, and each byte of `also`, preceded by a backslash. Every byte
// of the result is printable ASCII, and the original bytes can be read back
// from it.
std::string escaped_text(std::string_view bytes, std::string_view also = {});

}  // namespace vandrel

#endif  // VANDREL_REPORT_ESCAPED_TEXT_H_
