// Reading the orders list's file whole, through the POSIX file interface:
// only a regular file is read, and opening never waits (a FIFO is refused).
#include "cli/os/orders_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace vandrel {
namespace {

// Reads the whole of an open file; false with errno set when reading fails.
bool read_all(int fd, std::size_t size_hint, std::vector<char>* text) {
  text->reserve(size_hint);
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text->insert(text->end(), buffer, buffer + got);
  }
}

}  // namespace

OrdersListFile::OpenResult OrdersListFile::open(const std::filesystem::path& path,
                                                std::optional<OrdersListReader>* out,
                                                std::string* why) {
  // Not blocking: a FIFO is refused below instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return errno == ENAMETOOLONG ? OpenResult::NameTooLong : OpenResult::CannotOpen;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    *why = std::strerror(errno);
    ::close(fd);
    return OpenResult::CannotOpen;
  }
  if (!S_ISREG(info.st_mode)) {
    *why = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ::close(fd);
    return OpenResult::CannotOpen;
  }
  std::vector<char> text;
  bool read = false;
  bool no_memory = static_cast<std::uintmax_t>(info.st_size) >= OrdersListReader::kMaxTextBytes;
  if (!no_memory) {
    try {
      read = read_all(fd, static_cast<std::size_t>(info.st_size), &text);
      if (!read) *why = std::strerror(errno);
      if (read) {
        out->emplace(std::move(text));
      }
    } catch (const std::bad_alloc&) {
      no_memory = true;
    } catch (const std::length_error&) {
      no_memory = true;
    }
  }
  ::close(fd);
  if (no_memory) {
    out->reset();
    *why = "no memory to read it";
    return OpenResult::NoMemory;
  }
  return read ? OpenResult::Opened : OpenResult::CannotOpen;
}

}  // namespace vandrel
