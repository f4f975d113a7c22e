// Filling closed standard descriptors with /dev/null.
#include "cli/os/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vandrel {
namespace {
bool output_was_closed = false;
}  // namespace

bool open_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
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
