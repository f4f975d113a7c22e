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

// What a read asks for past the size the file had when opened.
constexpr std::size_t kReadPiece = 65536;

// Reads the whole of an open file that held `size` bytes when asked;
// false with errno set when reading fails. A read that fills less than it
// asked for, once that many bytes are in, found the end: a regular file
// gives fewer bytes only there.
bool read_all(int fd, std::size_t size, std::vector<char>* text) {
  // One byte more than `size`, so that a file of that size ends the first
  // read short.
  std::size_t asked = size + 1;
  for (;;) {
    const std::size_t at = text->size();
    text->resize(at + asked);
    const ssize_t got = ::read(fd, text->data() + at, asked);
    if (got < 0) {
      text->resize(at);
      if (errno == EINTR) continue;
      return false;
    }
    text->resize(at + static_cast<std::size_t>(got));
    if (got == 0 || (static_cast<std::size_t>(got) < asked && text->size() >= size)) return true;
    asked = kReadPiece;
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
