// Filling closed standard descriptors with /dev/null.
#include "cli/os/standard_descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vandrel {
namespace {
bool output_was_closed = false;

// Whether `fd` is closed, for each of descriptors 0, 1 and 2: one poll()
// tells of all three (a closed one shows as POLLNVAL); where it fails, a
// descriptor is asked on its own.
struct ClosedDescriptors {
  pollfd polled[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  bool answered = poll(polled, 3, 0) >= 0;

  bool closed(int fd) const {
    if (answered) return (polled[fd].revents & POLLNVAL) != 0;
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
  }
};

}  // namespace

bool open_closed_standard_descriptors() {
  const ClosedDescriptors descriptors;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!descriptors.closed(fd)) continue;
    output_was_closed = output_was_closed || fd == STDOUT_FILENO;
    // The lower descriptors are open by now, so open() returns `fd` itself,
    // unless something that runs the program (a memory checker) holds `fd`
    // out of sight: then no file of the run can take it either.
    const int opened = open("/dev/null", O_RDWR);
    if (opened < 0) return false;
    if (opened != fd) close(opened);
  }
  return true;
}

bool standard_output_was_closed() { return output_was_closed; }

}  // namespace vandrel
