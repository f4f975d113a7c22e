// Source loading: open without waiting, seek for the size, allocate, read
// whole, close; each failure with its reason.
#include "cli/os/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/os/failure_reason.h"
#include "cli/os/unique_fd.h"

namespace vandrel {
namespace {

// What kind of file refuses a seek, for the reason line.
std::string sizeless_kind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a pipe or FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a terminal or character device";
  return "it cannot seek";
}

Outcome no_usable_size(const std::string& path, mode_t mode) {
  return Outcome::failure(ExitStatus::SystemError,
                          in_quotes(path) + " has no usable size (" + sizeless_kind(mode) + ")");
}

// The size a seek to the end finds, then back at the start; -1 when the
// file cannot seek.
off_t size_by_seek(int fd) {
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size < 0 || lseek(fd, 0, SEEK_SET) != 0) return -1;
  return size;
}

// Reads until `buffer` is full or the file ends; returns the count read,
// with *error the errno of a read that failed, or 0.
std::size_t read_whole(int fd, std::span<std::uint8_t> buffer, int* error) {
  std::size_t got = 0;
  *error = 0;
  while (got < buffer.size()) {
    const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) *error = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace

Outcome load_source_image(const std::string& path, std::optional<ModuleImage>* image) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly forever,
  // only for the FIFO to be refused for having no size.
  UniqueFd source_file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!source_file.held()) {
    const int open_error = errno;
    // A socket cannot be opened at all, but like a FIFO it has no size.
    struct stat status;
    if (open_error == ENXIO && stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
      return no_usable_size(path, status.st_mode);
    }
    return system_failure(ExitStatus::SourceOpenFailed, "cannot open " + in_quotes(path), open_error);
  }
  const int fd = source_file.get();
  struct stat status;
  if (fstat(fd, &status) != 0) {
    return system_failure(ExitStatus::SourceOpenFailed, "cannot open " + in_quotes(path), errno);
  }
  if (S_ISDIR(status.st_mode)) {
    return Outcome::failure(ExitStatus::SourceOpenFailed, in_quotes(path) + " is a directory");
  }
  const off_t size = size_by_seek(fd);
  if (size < 0) return no_usable_size(path, status.st_mode);

  ModuleImage buffer;
  if (!ModuleImage::allocate(static_cast<std::size_t>(size), &buffer)) {
    return Outcome::failure(ExitStatus::SystemError, "not enough memory for " + in_quotes(path) + " (" +
                                                         std::to_string(size) + " bytes)");
  }
  *image = std::move(buffer);
  int read_error = 0;
  const std::size_t got = read_whole(fd, (*image)->all(), &read_error);
  source_file.reset();
  // Bytes the read did not fill are never taken for module data.
  if (got != (*image)->size()) {
    return Outcome::failure(
        ExitStatus::SystemError,
        "short read of " + in_quotes(path) + ": " +
            (read_error != 0 ? std::string(std::strerror(read_error))
                             : "got " + std::to_string(got) + " of " + std::to_string(size) + " bytes"));
  }
  return Outcome::success();
}

}  // namespace vandrel
