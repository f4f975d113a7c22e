// Writing text to the process's standard output or error stream, whole and
// unbuffered: the one call the console needs of the operating system.
#ifndef VANDREL_CLI_OS_CONSOLE_STREAMS_H_
#define VANDREL_CLI_OS_CONSOLE_STREAMS_H_

#include <string_view>

namespace vandrel {

enum class ConsoleStream { Output, Error };

// Writes all of `text` to `stream` at once, going on after interruptions
// and partial writes, with every byte as given (no line-end translation).
// A stream that cannot be written to has no status of its own: the run's
// exit status still tells the outcome.
void write_console_stream(ConsoleStream stream, std::string_view text);

// Whether `stream` is a terminal (a console window on Windows), where a
// line may be redrawn.
bool console_stream_is_terminal(ConsoleStream stream);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_CONSOLE_STREAMS_H_
