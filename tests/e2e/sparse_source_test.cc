// A sparse source of several GiB (a module at its start, a stretch of data
// in the middle, holes elsewhere) converts to an output that keeps its
// holes: about as many blocks as the source, whichever way the rest is
// copied, and the bytes of the source's conversion.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "environment_checks.h"
#include "vandrel/vandrel.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr off_t kSparseSize = off_t{4} << 30;
constexpr off_t kMiddleAt = off_t{2} << 30;

const std::string kSwapList = "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=2\n2=1\n";

// Writes `bytes` at the start of a new file `path`, `middle` at kMiddleAt,
// and sizes it to kSparseSize.
bool write_sparse(const fs::path& path, const tools::Bytes& bytes, const tools::Bytes& middle) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written =
      write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
      pwrite(fd, middle.data(), middle.size(), kMiddleAt) == static_cast<ssize_t>(middle.size()) &&
      ftruncate(fd, kSparseSize) == 0;
  return close(fd) == 0 && written;
}

off_t stored_bytes(const fs::path& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_blocks * 512 : -1;
}

// Where `fd` stores data: its stretches [begin, end) by SEEK_DATA and
// SEEK_HOLE.
std::vector<std::pair<off_t, off_t>> stored_stretches(int fd) {
  std::vector<std::pair<off_t, off_t>> stretches;
  for (off_t at = 0;;) {
    const off_t data = lseek(fd, at, SEEK_DATA);
    if (data < 0) break;
    at = lseek(fd, data, SEEK_HOLE);
    stretches.emplace_back(data, at);
  }
  return stretches;
}

// Whether two files hold the same bytes: of the same size, and equal
// wherever either stores data (both read as zeros elsewhere).
::testing::AssertionResult same_bytes(const fs::path& a, const fs::path& b) {
  const int fa = open(a.c_str(), O_RDONLY | O_CLOEXEC), fb = open(b.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat sa, sb;
  if (fa < 0 || fb < 0 || fstat(fa, &sa) != 0 || fstat(fb, &sb) != 0) {
    return ::testing::AssertionFailure() << "cannot open both files";
  }
  if (sa.st_size != sb.st_size) {
    return ::testing::AssertionFailure() << sa.st_size << " bytes against " << sb.st_size;
  }
  std::vector<std::pair<off_t, off_t>> stretches = stored_stretches(fa);
  for (const auto& stretch : stored_stretches(fb)) stretches.push_back(stretch);
  tools::Bytes in_a(1 << 20), in_b(1 << 20);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (const auto& [begin, end] : stretches) {
    for (off_t at = begin; at < end && result; at += static_cast<off_t>(in_a.size())) {
      const std::size_t count = static_cast<std::size_t>(std::min<off_t>(end - at, in_a.size()));
      if (pread(fa, in_a.data(), count, at) != static_cast<ssize_t>(count) ||
          pread(fb, in_b.data(), count, at) != static_cast<ssize_t>(count) ||
          !std::equal(in_a.begin(), in_a.begin() + static_cast<std::ptrdiff_t>(count),
                      in_b.begin())) {
        result = ::testing::AssertionFailure() << "the bytes from " << at << " differ";
      }
    }
  }
  close(fa);
  close(fb);
  return result;
}

TEST(SparseSource, HolesStayHolesWhicheverWayTheRestIsCopied) {
  std::mt19937 random(20270103);
  tools::ModuleBuilder builder;
  builder.tag("8CHN").channels(8).song({0, 1, 2});
  for (int number = 1; number <= 3; ++number) {
    tools::Bytes data(2 * 30000);
    for (std::uint8_t& b : data) b = static_cast<std::uint8_t>(random());
    builder.sample(number, {"sample", data, 64, 0, 0, 0});
  }
  for (int row = 0; row < 64; ++row) builder.cell(row % 3, row, row % 8, {1 + row % 3, 428});
  const tools::Bytes module = builder.build();
  tools::Bytes middle(64 * 1024);
  for (std::uint8_t& b : middle) b = static_cast<std::uint8_t>(random());

  ScratchDir dir;
  ASSERT_TRUE(write_sparse(dir / "in.mod", module, middle));
  const off_t source_blocks = stored_bytes(dir / "in.mod");
  if (source_blocks > static_cast<off_t>(module.size() + middle.size()) + (1 << 20)) {
    GTEST_SKIP() << "the scratch directories' file system keeps no holes";
  }
  // The source's conversion: the module's, and the same bytes after it.
  const Conversion converted = convert(module, kSwapList, "list.ini");
  ASSERT_EQ(converted.status, Status::kOk) << converted.reason;
  ASSERT_NE(converted.output, module);
  ASSERT_TRUE(write_sparse(dir / "expected.mod", converted.output, middle));
  dir.write("list.ini", kSwapList);

  struct Way {
    const char* what;
    std::vector<std::string> injections;  // by strace; none: run as it is
  };
  const Way ways[] = {
      {"copy_file_range", {}},
      {"sendfile", {"copy_file_range:error=EXDEV"}},
      {"reads and writes", {"copy_file_range:error=ENOSYS", "sendfile:error=EINVAL"}},
      {"a named temporary file", {"linkat:error=EPERM"}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ProcessOptions options;
    if (!way.injections.empty()) {
      if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
      options.launcher = {"strace", "-qq", "-o", "/dev/null"};
      for (const std::string& how : way.injections) {
        options.launcher.push_back("-e");
        options.launcher.push_back("inject=" + how);
      }
    }
    const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_LE(stored_bytes(dir / "out.mod"), source_blocks + 16 * 1024);
    EXPECT_TRUE(same_bytes(dir / "out.mod", dir / "expected.mod"));
    fs::remove(dir / "out.mod");
  }
}

}  // namespace
}  // namespace vandrel::testing
