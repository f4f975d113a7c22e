// The copy of a range of a sparse file: the bytes of the range, whatever
// holes it starts, ends or lies in, and no more blocks than the source
// holds there, for a new file that already holds what comes before.
#include "cli/os/posix/kernel_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cli/os/posix/unique_fd.h"
#include "scratch_dir.h"

namespace vandrel {
namespace {

using testing::ScratchDir;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kSize = 8192 * kKiB;

// Bytes that differ from place to place (never all zero over a block).
std::uint8_t byte_at(std::size_t at) { return static_cast<std::uint8_t>(at * 7 + at / 4096 + 1); }

// A file of kSize bytes with data in `stretches` ([begin, end), aligned to
// blocks) and holes elsewhere.
UniqueFd sparse_file(const ScratchDir& dir,
                     const std::vector<std::pair<std::size_t, std::size_t>>& stretches) {
  UniqueFd file(open((dir / "source").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!file.held() || ftruncate(file.get(), kSize) != 0) return UniqueFd();
  for (const auto& [begin, end] : stretches) {
    tools::Bytes bytes(end - begin);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = byte_at(begin + i);
    if (pwrite(file.get(), bytes.data(), bytes.size(), static_cast<off_t>(begin)) !=
        static_cast<ssize_t>(bytes.size())) {
      return UniqueFd();
    }
  }
  return file;
}

std::size_t stored_bytes(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 ? static_cast<std::size_t>(status.st_blocks) * 512 : 0;
}

TEST(KernelCopy, CopiesTheRangeAndLeavesItsHolesAsHoles) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    std::size_t offset, count;
  };
  const std::size_t mib = 1024 * kKiB;
  const Case cases[] = {
      {"no holes", {{0, kSize}}, 1084, kSize - 1084},
      {"holes after the start, between stretches and at the end",
       {{0, 64 * kKiB}, {2 * mib, 2 * mib + 128 * kKiB}, {5 * mib, 5 * mib + 4 * kKiB}},
       5000,
       kSize - 5000},
      {"a range that ends inside a stretch",
       {{0, 64 * kKiB}, {2 * mib, 3 * mib}},
       4096,
       2 * mib + 1000 - 4096},
      {"a range that starts and ends inside holes",
       {{0, 64 * kKiB}, {2 * mib, 3 * mib}},
       64 * kKiB + 100,
       4 * mib},
      {"a range inside one hole", {{0, 64 * kKiB}}, 64 * kKiB, 6 * mib},
      {"an empty range", {{0, 64 * kKiB}}, 4096, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const UniqueFd source = sparse_file(dir, c.stretches);
    ASSERT_TRUE(source.held());
    std::size_t data = 0;
    for (const auto& [begin, end] : c.stretches) data += end - begin;
    if (stored_bytes(source.get()) > data + 64 * kKiB) {
      GTEST_SKIP() << "the scratch directories' file system keeps no holes";
    }
    // The new file holds what comes before the range already, as a
    // streamed output does.
    const UniqueFd output(
        open((dir / "output").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_TRUE(output.held());
    tools::Bytes before(c.offset);
    ASSERT_EQ(pread(source.get(), before.data(), before.size(), 0),
              static_cast<ssize_t>(before.size()));
    ASSERT_EQ(write(output.get(), before.data(), before.size()),
              static_cast<ssize_t>(before.size()));

    const CopyResult copied = copy_file_bytes(source.get(), c.offset, output.get(), c.count);
    EXPECT_EQ(copied.stop, CopyResult::Stop::Done);
    EXPECT_EQ(copied.copied, c.count);
    EXPECT_EQ(lseek(output.get(), 0, SEEK_CUR), static_cast<off_t>(c.offset + c.count));

    const std::size_t length = c.offset + c.count;
    tools::Bytes expected(length), got(length + 1);
    ASSERT_EQ(pread(source.get(), expected.data(), length, 0), static_cast<ssize_t>(length));
    ASSERT_EQ(pread(output.get(), got.data(), got.size(), 0), static_cast<ssize_t>(length));
    got.resize(length);
    EXPECT_TRUE(got == expected);
    // The source's data in the range, and the block each end of a stretch
    // may share with the bytes written before.
    std::size_t in_range = c.offset;
    for (const auto& [begin, end] : c.stretches) {
      const std::size_t from = std::max(begin, c.offset), to = std::min(end, length);
      if (from < to) in_range += to - from;
    }
    EXPECT_LE(stored_bytes(output.get()), in_range + 3 * 4096 * c.stretches.size());
  }
}

}  // namespace
}  // namespace vandrel
