// The standard streams as descriptors 1 and 2, written with write(2).
#include "cli/os/console_streams.h"

#include <unistd.h>

#include <cerrno>

namespace vandrel {

void write_console_stream(ConsoleStream stream, std::string_view text) {
  const int fd = stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool console_stream_is_terminal(ConsoleStream stream) {
  return isatty(stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

}  // namespace vandrel
