// The console on the standard streams: error-stream lines escaped, each one
// written at once.
#include "cli/os/descriptor_console.h"

#include "cli/os/console_streams.h"
#include "report/escaped_text.h"

namespace vandrel {
namespace {

// One whole error-stream line in a single write, so that lines of runs
// sharing the stream do not interleave.
void write_line(std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  line += escaped_text(text);
  line.push_back('\n');
  write_console_stream(ConsoleStream::Error, line);
}

}  // namespace

void DescriptorConsole::print_to_error_stream() { print_to_error_stream_ = true; }

void DescriptorConsole::print(std::string_view text) {
  write_console_stream(print_to_error_stream_ ? ConsoleStream::Error : ConsoleStream::Output, text);
}

void DescriptorConsole::warning(std::string_view text) {
  if (!quiet_) write_line("vandrel: warning: ", text);
}

void DescriptorConsole::error(std::string_view text) { write_line("vandrel: ", text); }

void DescriptorConsole::hint(std::string_view text) { write_line("", text); }

}  // namespace vandrel
