// Loading the source: what is read, and the status and reason of each kind
// of file that cannot be loaded, and the file closed either way.
#include "cli/os/source_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "scratch_dir.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

TEST(SourceLoader, ReadsTheWholeFileAndClosesIt) {
  ScratchDir dir;
  const tools::Bytes bytes = {1, 2, 3, 4, 5};
  const fs::path path = dir.write("in.mod", bytes);
  // The lowest free descriptor before and after: the file was closed.
  const int free_before = dup(STDIN_FILENO);
  close(free_before);
  std::optional<ModuleImage> image;
  const Outcome outcome = load_source_image(path.string(), &image);
  ASSERT_TRUE(outcome.ok()) << outcome.reason;
  const int free_after = dup(STDIN_FILENO);
  close(free_after);
  EXPECT_EQ(free_after, free_before);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image->all().begin(), image->all().end()));
}

// A socket cannot even be opened.
void make_socket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

TEST(SourceLoader, RefusalsNameTheFileAndWhy) {
  ScratchDir dir;
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  make_socket(dir / "socket");
  const std::string base = dir.path().string() + "/";
  struct Case {
    std::string path;
    ExitStatus status;
    std::string reason;
  };
  const Case cases[] = {
      {base + "none.mod", ExitStatus::SourceOpenFailed,
       "cannot open '" + base + "none.mod': No such file or directory"},
      {base + "folder", ExitStatus::SourceOpenFailed, "'" + base + "folder' is a directory"},
      {base + "socket", ExitStatus::SystemError,
       "'" + base + "socket' has no usable size (a socket)"},
  };
  for (const Case& c : cases) {
    std::optional<ModuleImage> image;
    const Outcome outcome = load_source_image(c.path, &image);
    EXPECT_EQ(outcome.status, c.status) << c.path;
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_FALSE(image.has_value());
  }
}

// A FIFO is opened without waiting for a writer, and one that no one writes
// reads as empty, at once.
TEST(SourceLoader, FifoWithoutAWriterReadsAsEmpty) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::optional<ModuleImage> image;
  const Outcome outcome = load_source_image((dir / "fifo").string(), &image);
  ASSERT_TRUE(outcome.ok()) << outcome.reason;
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), 0u);
}

// A device and a file that reports a size of 0 (as those under /proc do)
// are read to their end, up to kStreamLimit: what the test reads of them
// itself, or the refusal of a source longer than that.
TEST(SourceLoader, DevicesAndSizelessFilesAreReadToTheirEnd) {
  for (const std::string path : {"/proc/sys/kernel/ostype", "/proc/self/cmdline"}) {
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
    ASSERT_EQ(status.st_size, 0) << path;
    std::optional<ModuleImage> image;
    const Outcome outcome = load_source_image(path, &image);
    ASSERT_TRUE(outcome.ok()) << outcome.reason;
    ASSERT_TRUE(image.has_value());
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const tools::Bytes bytes(text.begin(), text.end());
    ASSERT_FALSE(bytes.empty()) << path;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image->all().begin(), image->all().end()))
        << path;
  }
  for (const std::string path : {"/dev/zero", "/dev/urandom"}) {
    std::optional<ModuleImage> image;
    const Outcome outcome = load_source_image(path, &image);
    EXPECT_EQ(outcome.status, ExitStatus::SystemError) << path;
    EXPECT_EQ(outcome.reason, "'" + path +
                                  "' holds more than 67108864 bytes (64 MiB), the most read from "
                                  "a file that cannot seek");
  }
}

}  // namespace
}  // namespace vandrel
