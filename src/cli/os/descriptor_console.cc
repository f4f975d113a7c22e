// Unbuffered writes to the standard descriptors; error-stream lines escaped.
#include "cli/os/descriptor_console.h"

#include <cerrno>
#include <string>
#include <unistd.h>

#include "report/escaped_text.h"

namespace vandrel {
namespace {

// Writes all of `text` to `fd`, going on after interruptions and partial
// writes. A console that cannot be written to has no status of its own: the
// run's exit status still tells the outcome.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// One whole error-stream line in a single write, so that lines of runs
// sharing the stream do not interleave.
void write_line(std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  line += escaped_text(text);
  line.push_back('\n');
  write_all(STDERR_FILENO, line);
}

}  // namespace

void DescriptorConsole::print_to_error_stream() { print_to_error_stream_ = true; }

void DescriptorConsole::print(std::string_view text) {
  write_all(print_to_error_stream_ ? STDERR_FILENO : STDOUT_FILENO, text);
}

void DescriptorConsole::warning(std::string_view text) {
  if (!quiet_) write_line("vandrel: warning: ", text);
}

void DescriptorConsole::error(std::string_view text) { write_line("vandrel: ", text); }

void DescriptorConsole::hint(std::string_view text) { write_line("", text); }

bool DescriptorConsole::error_stream_is_terminal() const { return isatty(STDERR_FILENO) == 1; }

void DescriptorConsole::redraw_line(std::string_view text) {
  // Back to the start of the line, the text, then the rest of the old one erased.
  std::string line = "\r";
  line.append(text).append("\x1b[K");
  write_all(STDERR_FILENO, line);
}

}  // namespace vandrel
