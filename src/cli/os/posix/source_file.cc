// Source loading: open without waiting, stamp a regular file and take its
// size, allocate, read whole, check the stamp, close; anything else is read
// to its end instead. Each failure with its reason.
#include "cli/os/source_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/os/failure_reason.h"
#include "cli/os/posix/opened_source.h"
#include "cli/os/source_reading.h"
#include "cli/os/standard_output.h"
#include "cli/os/posix/source_stamp.h"
#include "cli/os/posix/unique_fd.h"

namespace vandrel {
namespace {

// One read into `buffer`, waiting for data on a descriptor that does not
// wait by itself (a FIFO opened without waiting, or a standard input left
// non-blocking). Returns what read() returns, never for EINTR or EAGAIN.
ssize_t read_some(int fd, std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd wait_for = {fd, POLLIN, 0};
    if (poll(&wait_for, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

// Reads until `buffer` is full or the file ends; returns the count read,
// with *error the errno of a read that failed, or 0.
std::size_t read_whole(int fd, std::span<std::uint8_t> buffer, int* error) {
  std::size_t got = 0;
  *error = 0;
  while (got < buffer.size()) {
    const ssize_t n = read_some(fd, buffer.subspan(got));
    if (n < 0) *error = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// A pipe, FIFO, terminal, device or other file without a size: read to its
// end (end of file; Ctrl-D at a terminal), or up to kStreamLimit.
Outcome read_stream(int fd, const std::string& path, std::optional<ModuleImage>* image) {
  const ReadInto read = [fd, &path](std::span<std::uint8_t> buffer, Outcome* failure) {
    int read_error = 0;
    const std::size_t got = read_whole(fd, buffer, &read_error);
    if (read_error != 0) {
      *failure =
          system_failure(ExitStatus::SystemError, "cannot read " + in_quotes(path), read_error);
    }
    return got;
  };
  return read_stream_image(path, read, image);
}

}  // namespace

Outcome load_source_image(const std::string& path, std::optional<ModuleImage>* image) {
  if (path == kStandardStreamName) return read_stream(STDIN_FILENO, path, image);
  // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly forever;
  // one without a writer reads as empty.
  UniqueFd source_file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!source_file.held()) {
    const int open_error = errno;
    // A socket cannot be opened at all.
    struct stat status;
    if (open_error == ENXIO && stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
      return Outcome::failure(ExitStatus::SystemError,
                              in_quotes(path) + " has no usable size (a socket)");
    }
    return system_failure(ExitStatus::SourceOpenFailed, "cannot open " + in_quotes(path),
                          open_error);
  }
  return load_opened_source(source_file.get(), path, image);
}

Outcome load_opened_source(int fd, const std::string& path, std::optional<ModuleImage>* image) {
  SourceStamp::Look look;
  if (!SourceStamp::look_at(fd, &look)) {
    return system_failure(ExitStatus::SourceOpenFailed, "cannot open " + in_quotes(path), errno);
  }
  const struct stat& status = look.status;
  if (S_ISDIR(status.st_mode)) {
    return Outcome::failure(ExitStatus::SourceOpenFailed, in_quotes(path) + " is a directory");
  }
  // Anything but a regular file with a size is read to its end: the size
  // of a device, or of a file under /proc, tells nothing of what it gives.
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return read_stream(fd, path, image);

  SourceStamp stamp;
  if (Outcome stamped = SourceStamp::take(fd, path, look, &stamp); !stamped.ok()) return stamped;
  ModuleImage buffer;
  if (!ModuleImage::allocate(stamp.size(), &buffer)) return no_memory_for(path, stamp.size());
  *image = std::move(buffer);
  int read_error = 0;
  const std::size_t got = read_whole(fd, (*image)->all(), &read_error);
  // Bytes the read did not fill are never taken for module data.
  if (got != (*image)->size()) {
    return short_read(path, got, (*image)->size(),
                      read_error != 0 ? std::strerror(read_error) : "");
  }
  return stamp.check(fd, path);
}

}  // namespace vandrel
