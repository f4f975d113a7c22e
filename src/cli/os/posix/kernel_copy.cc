// The three ways of copying, each from the offset the one before reached.
#include "cli/os/posix/kernel_copy.h"

#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "cli/os/posix/write_all.h"

namespace vandrel {
namespace {

// Where a copy stands: the next byte of `from` and how many are still to go.
struct Position {
  off_t offset;
  std::size_t left;
};

// copy_file_range and sendfile take what they can and are refused as a
// whole: any failure, and a copy of nothing (which some file systems give
// before the end), hands on to the next way. Returns true when done.
template <typename Copy>
bool copy_while_taken(Position* at, Copy copy) {
  while (at->left > 0) {
    const ssize_t copied = copy(&at->offset, at->left);
    if (copied < 0 && errno == EINTR) continue;
    if (copied <= 0) return false;
    at->left -= static_cast<std::size_t>(copied);
  }
  return true;
}

// The last way, which every pair of files allows and which tells the two
// sides' failures apart.
CopyResult::Stop copy_through_buffer(int from, int to, Position* at, int* error) {
  std::array<std::uint8_t, 64 * 1024> buffer;
  while (at->left > 0) {
    const ssize_t got = pread(from, buffer.data(), std::min(buffer.size(), at->left), at->offset);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return CopyResult::Stop::SourceEnded;
    if (got < 0 ||
        !write_all(to, std::as_bytes(std::span(buffer).first(static_cast<std::size_t>(got))))) {
      *error = errno;
      return got < 0 ? CopyResult::Stop::ReadFailed : CopyResult::Stop::WriteFailed;
    }
    at->offset += got;
    at->left -= static_cast<std::size_t>(got);
  }
  return CopyResult::Stop::Done;
}

}  // namespace

CopyResult copy_file_bytes(int from, std::size_t offset, int to, std::size_t count) {
  Position at{static_cast<off_t>(offset), count};
  CopyResult result;
  if (!copy_while_taken(&at,
                        [&](off_t* next, std::size_t left) {
                          return copy_file_range(from, next, to, nullptr, left, 0);
                        }) &&
      !copy_while_taken(
          &at, [&](off_t* next, std::size_t left) { return sendfile(to, from, next, left); })) {
    result.stop = copy_through_buffer(from, to, &at, &result.error);
  }
  result.copied = count - at.left;
  return result;
}

}  // namespace vandrel
