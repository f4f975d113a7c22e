// The standard streams as descriptors 1 and 2, written with write(2).
#include "cli/os/console_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/os/standard_descriptors.h"

namespace vandrel {

std::string write_console_stream(ConsoleStream stream, std::string_view text) {
  const bool output = stream == ConsoleStream::Output;
  if (output && standard_output_was_closed()) return std::strerror(EBADF);
  const int fd = output ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return std::strerror(written == 0 ? ENOSPC : errno);
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::string close_console_output() {
  if (close(STDOUT_FILENO) != 0 && errno != EINTR) return std::strerror(errno);
  return {};
}

bool console_stream_is_terminal(ConsoleStream stream) {
  return isatty(stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

bool standard_input_is_terminal() { return isatty(STDIN_FILENO) == 1; }

std::string_view end_of_input_keys() { return "Ctrl-D"; }

}  // namespace vandrel
