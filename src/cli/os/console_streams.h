// Writing text to the process's standard output or error stream, whole and
// unbuffered, and which standard streams are terminals: what the console
// needs of the operating system.
#ifndef VANDREL_CLI_OS_CONSOLE_STREAMS_H_
#define VANDREL_CLI_OS_CONSOLE_STREAMS_H_

#include <string>
#include <string_view>

namespace vandrel {

enum class ConsoleStream { Output, Error };

// Writes all of `text` to `stream` at once, going on after interruptions
// and partial writes, with every byte as given (no line-end translation).
// Returns empty, or the words for the error that stopped it ("No space
// left on device"). A standard output that was closed when the program
// started takes nothing: "Bad file descriptor".
std::string write_console_stream(ConsoleStream stream, std::string_view text);

// Closes standard output, so that an error the system reports only then
// (a full disk behind a network file system) is known. Returns empty, or
// the words for the error. Nothing is written to standard output after.
std::string close_console_output();

// Whether `stream` is a terminal (a console window on Windows), where a
// line may be redrawn.
bool console_stream_is_terminal(ConsoleStream stream);

// Whether standard input is a terminal (a console window on Windows), where
// the user types what is read and ends it with end_of_input_keys().
bool standard_input_is_terminal();

// The keys that end a terminal's input: "Ctrl-D" ("Ctrl-Z, then Enter" on
// Windows).
std::string_view end_of_input_keys();

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_CONSOLE_STREAMS_H_
