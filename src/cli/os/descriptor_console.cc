// The console on the standard streams: error-stream lines escaped, each one
// written at once.
#include "cli/os/descriptor_console.h"

#include <string>
#include <utility>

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
  if (print_to_error_stream_) {
    // There, the run's lines are as much talk as its warnings.
    if (!quiet_) write_console_stream(ConsoleStream::Error, text);
  } else if (output_failure_.empty()) {
    output_failure_ = write_console_stream(ConsoleStream::Output, text);
  }
}

const std::string& DescriptorConsole::close_output() {
  std::string failure = close_console_output();
  if (output_failure_.empty()) output_failure_ = std::move(failure);
  return output_failure_;
}

void DescriptorConsole::warning(std::string_view text) {
  if (!quiet_) write_line("vandrel: warning: ", text);
}

void DescriptorConsole::error(std::string_view text) { write_line("vandrel: ", text); }

void DescriptorConsole::hint(std::string_view text) { write_line("", text); }

bool DescriptorConsole::error_stream_is_terminal() const {
  return console_stream_is_terminal(ConsoleStream::Error);
}

void DescriptorConsole::redraw_line(std::string_view text) {
  // Back to the start of the line, the text, then the rest of the old one erased.
  std::string line = "\r";
  line.append(text).append("\x1b[K");
  write_console_stream(ConsoleStream::Error, line);
}

}  // namespace vandrel
