// What open_output_target makes of each kind of path: the kind of target,
// and for files to replace or create, the directory entry the kernel
// reached, found from the opened file and never by reading links.
#include "cli/os/posix/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "test_names.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// The directory an O_PATH descriptor stands for.
fs::path directory_of(const UniqueFd& directory) {
  // The link the kernel keeps under /proc/self/fd gives the directory's resolved path, so a
  // directory reached through a symbolic link shows its real location here.
  return fs::read_symlink("/proc/self/fd/" + std::to_string(directory.get()));
}

// One path shape and the target expected of it. `prepare` is a plain function pointer, so the
// lambdas in the table cannot capture and get the scratch directory as their argument.
struct TargetCase {
  const char* what;
  // Fills the directory; returns the output path (relative to it).
  std::string (*prepare)(const ScratchDir& dir);
  OutputTarget::Kind kind;
  // "" stands for the scratch directory itself. Both this and `name` are null for a stream, which
  // has no entry to compare.
  const char* directory;  // relative to the scratch directory
  const char* name;
};

const TargetCase kTargets[] = {
    {"new name", [](const ScratchDir&) { return std::string("new.mod"); },
     OutputTarget::Kind::Create, "", "new.mod"},
    {"existing file",
     [](const ScratchDir& dir) {
       dir.write("old.mod", std::string("old"));
       return std::string("old.mod");
     },
     OutputTarget::Kind::Replace, "", "old.mod"},
    {"link to a file in another directory",
     [](const ScratchDir& dir) {
       fs::create_directory(dir / "store");
       dir.write("store/real.mod", std::string("old"));
       // A relative link is resolved from the directory that holds it, so link.mod leads to
       // store/real.mod whatever the working directory is. The entry expected is real.mod in
       // store, not the link's own name.
       fs::create_symlink("store/real.mod", dir / "link.mod");
       return std::string("link.mod");
     },
     OutputTarget::Kind::Replace, "store", "real.mod"},
    {"link through a linked directory",
     [](const ScratchDir& dir) {
       fs::create_directory(dir / "store");
       dir.write("store/real.mod", std::string("old"));
       fs::create_directory_symlink("store", dir / "alias");
       return std::string("alias/real.mod");
     },
     OutputTarget::Kind::Replace, "store", "real.mod"},
    {"new name in a linked directory",
     [](const ScratchDir& dir) {
       fs::create_directory(dir / "store");
       fs::create_directory_symlink("store", dir / "alias");
       return std::string("alias/new.mod");
     },
     OutputTarget::Kind::Create, "store", "new.mod"},
    {"device", [](const ScratchDir&) { return std::string("/dev/null"); },
     OutputTarget::Kind::Stream, nullptr, nullptr},
};

class OutputTargetKinds : public ::testing::TestWithParam<TargetCase> {};

TEST_P(OutputTargetKinds, FindsTheEntryTheKernelReached) {
  const TargetCase& c = GetParam();
  ScratchDir dir;
  // An absolute right side replaces the left in a path join, so "/dev/null" stays as it is while
  // the other names land in the scratch directory.
  const std::string path = (dir / c.prepare(dir)).string();
  OutputTarget target;
  const Outcome outcome = open_output_target(path, &target);
  ASSERT_TRUE(outcome.ok()) << outcome.reason;
  EXPECT_EQ(target.kind, c.kind);
  // Must return before the checks below, which would build a path from the null `directory`.
  if (c.kind == OutputTarget::Kind::Stream) {
    EXPECT_TRUE(target.file.held());
    EXPECT_FALSE(target.directory.held());
    return;
  }
  // Only a file that exists already is held open; for a new name the target has just the directory
  // and the name.
  EXPECT_EQ(target.file.held(), c.kind == OutputTarget::Kind::Replace);
  // Both sides are fully resolved, so the comparison holds even where the scratch directory lies
  // behind a link. Joining "" adds a trailing slash, which canonical drops.
  EXPECT_EQ(directory_of(target.directory), fs::canonical(dir.path() / c.directory));
  EXPECT_EQ(target.name, c.name);
}

INSTANTIATE_TEST_SUITE_P(Paths, OutputTargetKinds, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TargetCase>& info) {
                           // gtest accepts only letters, digits and underscores in these names, so
                           // the descriptions with spaces cannot serve directly.
                           return testing::description_test_name(info.param.what);
                         });

// /dev/fd/N of a pipe and of a deleted file: nothing to replace, so both
// are written through the descriptor.
TEST(OutputTarget, DescriptorsWithoutANameAreStreams) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ScratchDir dir;
  const fs::path gone = dir.write("gone.mod", std::string("old"));
  const int deleted = open(gone.c_str(), O_RDWR);
  ASSERT_GE(deleted, 0);
  // The open descriptor keeps the file alive after its last name is gone.
  fs::remove(gone);
  for (const int fd : {ends[1], deleted}) {
    OutputTarget target;
    const Outcome outcome = open_output_target("/dev/fd/" + std::to_string(fd), &target);
    ASSERT_TRUE(outcome.ok()) << outcome.reason;
    EXPECT_EQ(target.kind, OutputTarget::Kind::Stream);
  }
  // Still empty: opening through the descriptor neither brought gone.mod back nor left another
  // file beside it.
  EXPECT_TRUE(dir.entries().empty());
  close(ends[0]);
  close(ends[1]);
  close(deleted);
}

TEST(OutputTarget, RefusalsNameThePathAsGiven) {
  ScratchDir dir;
  // The link names itself, so following it never ends and the open fails with ELOOP.
  fs::create_symlink("loop.mod", dir / "loop.mod");
  fs::create_symlink("nowhere/x.mod", dir / "dangling.mod");
  // The trailing slash lets the last case pass `base` alone, as a path that names a directory.
  const std::string base = dir.path().string() + "/";
  const std::pair<std::string, std::string> cases[] = {
      {base + "loop.mod",
       "cannot open '" + base + "loop.mod' for writing: Too many levels of symbolic links"},
      {base + "dangling.mod",
       "not writing through the dangling symbolic link '" + base + "dangling.mod'"},
      {base + "missing/x.mod",
       "cannot create '" + base + "missing/x.mod': No such file or directory"},
      {base, "cannot open '" + base + "' for writing: Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    OutputTarget target;
    const Outcome outcome = open_output_target(path, &target);
    EXPECT_EQ(outcome.status, ExitStatus::OutputCreateFailed) << path;
    EXPECT_EQ(outcome.reason, reason);
  }
}

}  // namespace
}  // namespace vandrel
