// The stretches of data of the source, each copied by the three ways, each
// way from the offset the one before reached; the holes between them
// skipped.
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

// Copies the bytes `at` names by the first way that takes them.
CopyResult::Stop copy_data(int from, int to, Position* at, int* error) {
  if (copy_while_taken(at,
                       [&](off_t* next, std::size_t left) {
                         return copy_file_range(from, next, to, nullptr, left, 0);
                       }) ||
      copy_while_taken(
          at, [&](off_t* next, std::size_t left) { return sendfile(to, from, next, left); })) {
    return CopyResult::Stop::Done;
  }
  return copy_through_buffer(from, to, at, error);
}

// The first stretch of data of `from` in [start, end): where it begins
// (`end` when only a hole is left) and where the hole after it begins
// (`end` at most). A file system that cannot tell holes has one stretch.
struct Stretch {
  off_t begin;
  off_t end;
};
Stretch next_data(int from, off_t start, off_t end) {
  const off_t data = lseek(from, start, SEEK_DATA);
  if (data < 0) return errno == ENXIO ? Stretch{end, end} : Stretch{start, end};
  const off_t begin = std::max(data, start);
  if (begin >= end) return {end, end};
  const off_t hole = lseek(from, begin, SEEK_HOLE);
  return {begin, hole > begin ? std::min(hole, end) : end};
}

}  // namespace

CopyResult copy_file_bytes(int from, std::size_t offset, int to, std::size_t count) {
  const off_t end = static_cast<off_t>(offset + count);
  Position at{static_cast<off_t>(offset), count};
  CopyResult result;
  while (at.left > 0 && result.stop == CopyResult::Stop::Done) {
    const Stretch data = next_data(from, at.offset, end);
    // `to` moves past the hole before the data; one at the end is made by
    // its new size.
    if (data.begin > at.offset) {
      const off_t past = lseek(to, data.begin - at.offset, SEEK_CUR);
      if (past < 0 || (data.begin == end && ftruncate(to, past) != 0)) {
        result.stop = CopyResult::Stop::WriteFailed;
        result.error = errno;
        break;
      }
      at.left -= static_cast<std::size_t>(data.begin - at.offset);
      at.offset = data.begin;
    }
    Position stretch{data.begin, static_cast<std::size_t>(data.end - data.begin)};
    result.stop = copy_data(from, to, &stretch, &result.error);
    at.left -= static_cast<std::size_t>(stretch.offset - at.offset);
    at.offset = stretch.offset;
  }
  result.copied = count - at.left;
  return result;
}

}  // namespace vandrel
