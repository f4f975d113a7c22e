// The stamp of a source file against each way it can change between the
// look before a read and the look after: written in place at its size,
// grown, its mode or its times set (back to what they were, even), replaced
// under its name, or changed the moment after the stamp was taken. Each
// fails the check with its reason; an untouched file passes it.
#include "cli/os/posix/source_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cli/os/posix/unique_fd.h"
#include "scratch_dir.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// Writes `bytes` at `offset` of `path`, in place.
void write_at(const fs::path& path, std::size_t offset, const std::string& bytes) {
  const UniqueFd file(open(path.c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(file.held());
  ASSERT_EQ(pwrite(file.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
}

TEST(SourceStamp, TellsEveryChangeBetweenTakingAndChecking) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    std::string reason;  // after the quoted path; "" when unchanged
  };
  const Case cases[] = {
      {"untouched", [](const fs::path&) {}, ""},
      {"read", [](const fs::path& path) { std::ifstream(path).get(); }, ""},
      {"written in place at its size", [](const fs::path& path) { write_at(path, 100, "new"); },
       " changed while it was read"},
      {"its last byte rewritten", [](const fs::path& path) { write_at(path, 999, "x"); },
       " changed while it was read"},
      {"grown", [](const fs::path& path) { write_at(path, 1000, "more"); },
       " changed size while it was read: 1000 bytes when opened, 1004 now"},
      {"cut", [](const fs::path& path) { fs::resize_file(path, 10); },
       " changed size while it was read: 1000 bytes when opened, 10 now"},
      {"its mode set", [](const fs::path& path) { chmod(path.c_str(), 0600); },
       " changed while it was read"},
      // The modification time alone would not tell this one.
      {"written, its times then set back",
       [](const fs::path& path) {
         struct stat before;
         ASSERT_EQ(stat(path.c_str(), &before), 0);
         write_at(path, 0, "old");
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       " changed while it was read"},
      // The file read loses its name: a change of it too.
      {"replaced under its name",
       [](const fs::path& path) {
         std::ofstream(path.string() + ".new") << std::string(1000, 'b');
         fs::rename(path.string() + ".new", path);
       },
       " changed while it was read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // Written just now: a change right after the stamp must still show.
    const fs::path path = dir.write("in.mod", std::string(1000, 'a'));
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file.held());
    SourceStamp::Look look;
    ASSERT_TRUE(SourceStamp::look_at(file.get(), &look));
    SourceStamp stamp;
    const Outcome taken = SourceStamp::take(file.get(), path.string(), look, &stamp);
    ASSERT_TRUE(taken.ok()) << taken.reason;
    EXPECT_EQ(stamp.size(), 1000u);
    c.change(path);
    const Outcome checked = stamp.check(file.get(), path.string());
    if (c.reason.empty()) {
      EXPECT_TRUE(checked.ok()) << checked.reason;
    } else {
      EXPECT_EQ(checked.status, ExitStatus::SystemError);
      EXPECT_EQ(checked.reason, "'" + path.string() + "'" + c.reason);
    }
  }
}

}  // namespace
}  // namespace vandrel
