// Successful writes: replaced files keep their mode, owner and extended
// attributes, new files get the usual mode, links keep pointing where they
// did, and pipes, devices and nameless descriptors are written in place; a
// conversion to a new file makes none of the system calls it does not
// need.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "environment_checks.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;
using tools::ModuleBuilder;

tools::Bytes demo_module() {
  tools::Bytes trailing(20000);
  for (std::size_t i = 0; i < trailing.size(); ++i) trailing[i] = static_cast<std::uint8_t>(i);
  return ModuleBuilder().song({0, 1}).cell(0, 0, 0, {1, 428}).trailing(trailing).build();
}

const std::string kCopyPrefix = copy_run_prefix(summary(4, "M.K.", 2));

TEST(OutputSafety, DeviceTargetsAreWrittenDirectly) {
  ScratchDir dir;
  dir.write("in.mod", demo_module());
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult null = run_vandrel(dir, {"in.mod", "/dev/null", "orders.ini"});
  EXPECT_EQ(null.exit_code, 0);
  EXPECT_EQ(null.out, kCopyPrefix + kWriteDone);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.mod", "orders.ini"}));
}

TEST(OutputSafety, ReplacedFileKeepsItsPermissionBits) {
  ScratchDir dir;
  const tools::Bytes module = demo_module();
  dir.write("in.mod", module);
  dir.write("orders.ini", kNoConversionList);
  const fs::path out = dir.write("out.mod", std::string("old"));
  fs::permissions(out,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_exec,
                  fs::perm_options::replace);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_file(out), module);
  EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::others_exec);
}

TEST(OutputSafety, NewFileGetsTheUsualMode) {
  ScratchDir dir;
  dir.write("in.mod", demo_module());
  dir.write("orders.ini", kNoConversionList);
  const mode_t mask = umask(0);
  umask(mask);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "new.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(static_cast<mode_t>(fs::status(dir / "new.mod").permissions()), 0666 & ~mask);
}

TEST(OutputSafety, SymbolicLinkKeepsPointingAtTheReplacedFile) {
  ScratchDir dir;
  const tools::Bytes module = demo_module();
  dir.write("in.mod", module);
  dir.write("orders.ini", kNoConversionList);
  fs::create_directory(dir / "store");
  dir.write("store/real.mod", std::string("old"));
  fs::create_symlink("store/real.mod", dir / "link.mod");
  const ProcessResult run = run_vandrel(dir, {"in.mod", "link.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.mod")));
  EXPECT_EQ(fs::read_symlink(dir / "link.mod"), "store/real.mod");
  EXPECT_EQ(read_file(dir / "store/real.mod"), module);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.mod", "link.mod", "orders.ini", "store"}));
}

// A source, a list that converts nothing and an earlier output "out.mod".
struct CopySetup {
  ScratchDir dir;
  tools::Bytes module = demo_module();
  CopySetup() {
    dir.write("in.mod", module);
    dir.write("orders.ini", kNoConversionList);
    dir.write("out.mod", std::string("old"));
  }
};

// The temporary file's name does not grow with the target's.
TEST(OutputSafety, NameAtTheFileNameLimitIsReplaced) {
  CopySetup setup;
  const std::string name = std::string(251, 'n') + ".mod";
  setup.dir.write(name, std::string("old"));
  const ProcessResult run = run_vandrel(setup.dir, {"in.mod", name, "orders.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file(setup.dir / name), setup.module);
  EXPECT_EQ(setup.dir.entries(),
            (std::vector<std::string>{"in.mod", name, "orders.ini", "out.mod"}));
}

// Root may write a file of mode 0444, so the kernel lets it; the mode stays.
TEST(OutputSafety, RootReplacesAWriteProtectedFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  CopySetup setup;
  fs::permissions(setup.dir / "out.mod",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
  const ProcessResult run = run_vandrel(setup.dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file(setup.dir / "out.mod"), setup.module);
  EXPECT_EQ(static_cast<mode_t>(fs::status(setup.dir / "out.mod").permissions()), 0444u);
}

TEST(OutputSafety, ReplacedFileKeepsOwnerGroupAndExtendedAttributes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the file another owner";
  CopySetup setup;
  const fs::path out = setup.dir / "out.mod";
  ASSERT_EQ(chown(out.c_str(), kOtherUser, kOtherUser), 0);
  const std::string note = "made by hand";
  if (setxattr(out.c_str(), "user.note", note.data(), note.size(), 0) != 0) {
    GTEST_SKIP() << "the scratch directory's file system takes no user attributes";
  }
  // An access ACL granting user 65534 read access, in the kernel's format:
  // a version, then (tag, permissions, id) for user, named user, group,
  // mask and others.
  const std::uint8_t acl[] = {2,    0, 0, 0,                          //
                              1,    0, 6, 0, 0xff, 0xff, 0xff, 0xff,  //
                              2,    0, 4, 0, 0xfe, 0xff, 0,    0,     //
                              4,    0, 4, 0, 0xff, 0xff, 0xff, 0xff,  //
                              0x10, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,  //
                              0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  const bool with_acl = setxattr(out.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;

  const ProcessResult run = run_vandrel(setup.dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file(out), setup.module);
  struct stat status;
  ASSERT_EQ(stat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, static_cast<uid_t>(kOtherUser));
  EXPECT_EQ(status.st_gid, static_cast<gid_t>(kOtherUser));
  char value[64] = {};
  EXPECT_EQ(getxattr(out.c_str(), "user.note", value, sizeof value),
            static_cast<ssize_t>(note.size()));
  EXPECT_EQ(std::string(value), note);
  if (with_acl) {
    std::uint8_t kept[sizeof acl + 16] = {};
    ASSERT_EQ(getxattr(out.c_str(), "system.posix_acl_access", kept, sizeof kept),
              static_cast<ssize_t>(sizeof acl));
    EXPECT_TRUE(std::equal(acl, acl + sizeof acl, kept));
    EXPECT_EQ(status.st_mode & 0777, 0640u);  // the mask shows as the group bits
  }
}

// The replaced name gets the new content; the file's other names keep the
// old one.
TEST(OutputSafety, OtherHardLinksKeepTheOldContent) {
  CopySetup setup;
  fs::create_hard_link(setup.dir / "out.mod", setup.dir / "other-name.mod");
  const ProcessResult run = run_vandrel(setup.dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file(setup.dir / "out.mod"), setup.module);
  EXPECT_EQ(read_file(setup.dir / "other-name.mod"), tools::Bytes({'o', 'l', 'd'}));
}

// /dev/fd/3 reopens the descriptor the caller gave: the kernel resolves it,
// and what it reaches is written directly.
TEST(OutputSafety, PipeAsOutputReceivesTheModule) {
  CopySetup setup;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ProcessOptions options;
  options.descriptor_3 = ends[1];
  const ProcessResult run = run_vandrel(setup.dir, {"in.mod", "/dev/fd/3", "orders.ini"}, options);
  close(ends[1]);
  tools::Bytes received;
  std::uint8_t buffer[4096];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
    received.insert(received.end(), buffer, buffer + got);
  close(ends[0]);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kCopyPrefix + kWriteDone);
  EXPECT_EQ(received, setup.module);
  EXPECT_EQ(setup.dir.entries(), (std::vector<std::string>{"in.mod", "orders.ini", "out.mod"}));
}

// A descriptor of a deleted file has no name to replace: it is written in
// place, and no file named after it appears.
TEST(OutputSafety, DeletedFileDescriptorIsWrittenInPlace) {
  CopySetup setup;
  // Longer than the module, so that what is left of it would show.
  const fs::path gone = setup.dir.write("gone.mod", std::string(setup.module.size() + 1000, 'x'));
  const int fd = open(gone.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  fs::remove(gone);
  ProcessOptions options;
  options.descriptor_3 = fd;
  const ProcessResult run = run_vandrel(setup.dir, {"in.mod", "/dev/fd/3", "orders.ini"}, options);
  tools::Bytes written(setup.module.size() + 16);
  const ssize_t got = pread(fd, written.data(), written.size(), 0);
  close(fd);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ASSERT_GE(got, 0);
  written.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(written, setup.module);
  EXPECT_EQ(setup.dir.entries(), (std::vector<std::string>{"in.mod", "orders.ini", "out.mod"}));
}

// The system calls of a run, one per line, as strace logs them.
std::vector<std::string> traced_calls(const ScratchDir& dir, const std::vector<std::string>& args,
                                      const std::string& calls, const std::string& inject = "",
                                      std::vector<int> closed_descriptors = {}, int status = 0) {
  const fs::path log = dir / "trace.log";
  ProcessOptions options;
  options.closed_descriptors = std::move(closed_descriptors);
  options.launcher = {"strace", "-qq", "-o", log.string(), "-e", "trace=" + calls};
  if (!inject.empty()) {
    options.launcher.push_back("-e");
    options.launcher.push_back("inject=" + inject);
  }
  const ProcessResult run = run_vandrel(dir, args, options);
  EXPECT_EQ(run.exit_code, status) << run.err;
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  fs::remove(log);
  return lines;
}

bool starts_with_any(const std::string& line, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (line.rfind(std::string(name) + "(", 0) == 0) return true;
  }
  return false;
}

// With descriptors 0, 1 and 2 closed at the start, they are opened on
// /dev/null first, so no file the run opens takes their numbers (and so
// no console text can reach one). The run's lines cannot be shown, so it
// ends with status 6 and the output is left as it was.
TEST(OutputSafety, ClosedStandardDescriptorsAreNeverTakenByFiles) {
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = why_emulated_calls_mix(); !why.empty()) GTEST_SKIP() << why;
  CopySetup setup;
  const tools::Bytes before = read_file(setup.dir / "out.mod");
  const std::vector<std::string> opens =
      traced_calls(setup.dir, {"in.mod", "out.mod", "orders.ini"}, "open,openat", "", {0, 1, 2}, 6);
  int files = 0;
  for (const std::string& line : opens) {
    if (line.find("\"/dev/null\"") != std::string::npos || line.find("/lib") != std::string::npos ||
        line.find("ld.so") != std::string::npos) {
      continue;
    }
    const long fd = std::stol(line.substr(line.rfind('=') + 1));
    EXPECT_GT(fd, 2) << line;
    ++files;
  }
  EXPECT_GE(files, 4);  // source, list, output, its directory
  EXPECT_EQ(read_file(setup.dir / "out.mod"), before);
  EXPECT_EQ(setup.dir.entries(), (std::vector<std::string>{"in.mod", "orders.ini", "out.mod"}));
}

// A replaced file's new content reaches the disk before the rename; a new
// file is not flushed.
TEST(OutputSafety, FlushesBeforeTheRenameOnlyWhenReplacing) {
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  CopySetup setup;
  const std::vector<std::string> replacing = traced_calls(
      setup.dir, {"in.mod", "out.mod", "orders.ini"}, "fsync,rename,renameat,renameat2");
  ASSERT_EQ(replacing.size(), 2u);
  EXPECT_TRUE(starts_with_any(replacing[0], {"fsync"})) << replacing[0];
  EXPECT_TRUE(starts_with_any(replacing[1], {"rename", "renameat", "renameat2"})) << replacing[1];
  // A new file is named once, unflushed: an unnamed file takes its name
  // itself, a named temporary one is renamed.
  const std::vector<std::string> creating = traced_calls(
      setup.dir, {"in.mod", "new.mod", "orders.ini"}, "fsync,rename,renameat,renameat2,linkat");
  ASSERT_EQ(creating.size(), 1u);
  if (why_no_unnamed_files().empty()) {
    EXPECT_TRUE(starts_with_any(creating[0], {"linkat"})) << creating[0];
  } else {
    EXPECT_TRUE(starts_with_any(creating[0], {"rename", "renameat", "renameat2"})) << creating[0];
  }
  EXPECT_NE(creating[0].find("\"new.mod\""), std::string::npos) << creating[0];
  EXPECT_EQ(read_file(setup.dir / "new.mod"), setup.module);
}

// Where no unnamed file can be given a name, a named temporary file takes
// the data; the results are the same.
TEST(OutputSafety, NamedTemporaryFileGivesTheSameResults) {
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  CopySetup setup;
  fs::permissions(setup.dir / "out.mod",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  traced_calls(setup.dir, {"in.mod", "out.mod", "orders.ini"}, "linkat", "linkat:error=EPERM");
  traced_calls(setup.dir, {"in.mod", "new.mod", "orders.ini"}, "linkat", "linkat:error=EPERM");
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(read_file(setup.dir / "out.mod"), setup.module);
  EXPECT_EQ(static_cast<mode_t>(fs::status(setup.dir / "out.mod").permissions()), 0640u);
  EXPECT_EQ(read_file(setup.dir / "new.mod"), setup.module);
  EXPECT_EQ(static_cast<mode_t>(fs::status(setup.dir / "new.mod").permissions()), 0666 & ~mask);
  EXPECT_EQ(setup.dir.entries(),
            (std::vector<std::string>{"in.mod", "new.mod", "orders.ini", "out.mod"}));
}

// The calls that a conversion to a new file does without, each found in
// the trace of one: examples/demo.mod by examples/double-rate.ini.
TEST(OutputSafety, AConversionMakesNoCallItDoesNotNeed) {
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = why_emulated_calls_mix(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = why_no_unnamed_files(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir dir;
  dir.write("demo.mod", read_file(VANDREL_EXAMPLES_DIR "/demo.mod"));
  dir.write("double-rate.ini", read_file(VANDREL_EXAMPLES_DIR "/double-rate.ini"));
  const std::vector<std::string> calls =
      traced_calls(dir, {"demo.mod", "out.mod", "double-rate.ini"}, "all");
  const auto count = [&](auto&& matches) {
    return std::count_if(calls.begin(), calls.end(), matches);
  };
  const auto after = [&](const std::string& marker) {
    const auto at = std::find_if(calls.begin(), calls.end(), [&](const std::string& line) {
      return line.find(marker) != std::string::npos;
    });
    return std::vector<std::string>(at, calls.end());
  };
  // The new file's descriptor, as the unnamed file's creation returned it.
  const std::vector<std::string> from_output = after("O_TMPFILE");
  ASSERT_FALSE(from_output.empty());
  const std::string output = from_output[0].substr(from_output[0].rfind('=') + 2);
  // The source's descriptor, and the calls on it before its first read or
  // a wait for its change time to tell later changes (the file was written
  // just now), after which the stamp is checked again.
  const std::vector<std::string> from_source = after("\"demo.mod\", O_RDONLY");
  ASSERT_FALSE(from_source.empty());
  const std::string source = from_source[0].substr(from_source[0].rfind('=') + 2);
  const auto on_source = [&](const std::string& line, std::initializer_list<const char*> names) {
    return starts_with_any(line, names) && line.find("(" + source + ",") != std::string::npos;
  };
  const auto first_read =
      std::find_if(from_source.begin(), from_source.end(), [&](const auto& line) {
        return on_source(line, {"pread64", "pread", "read"}) ||
               starts_with_any(line, {"nanosleep", "clock_nanosleep"});
      });
  struct Unneeded {
    const char* what;
    std::ptrdiff_t made;
  };
  const Unneeded unneeded[] = {
      {"reading the file creation mask",
       count([](const std::string& line) { return starts_with_any(line, {"umask"}); })},
      {"asking after the standard descriptors one at a time", count([](const std::string& line) {
         return starts_with_any(line, {"fcntl"}) && line.find("F_GETFD") != std::string::npos;
       })},
      {"asking for the current directory",
       count([](const std::string& line) { return starts_with_any(line, {"getcwd"}); })},
      {"handling interrupts while no temporary file has a name", count([](const std::string& line) {
         return starts_with_any(line, {"rt_sigaction"}) &&
                (line.find("SIGINT") != std::string::npos ||
                 line.find("SIGTERM") != std::string::npos ||
                 line.find("SIGHUP") != std::string::npos);
       })},
      {"holding interrupts around a temporary name",
       count([](const std::string& line) { return starts_with_any(line, {"rt_sigprocmask"}); })},
      {"a temporary name renamed over the new file", count([](const std::string& line) {
         return starts_with_any(line, {"rename", "renameat", "renameat2"});
       })},
      {"a read that only finds the end of the list", count([](const std::string& line) {
         return starts_with_any(line, {"read"}) && line.ends_with("= 0");
       })},
      {"writing the header and the grid apart",
       std::count_if(
           from_output.begin(), from_output.end(),
           [&](const std::string& line) { return line.rfind("write(" + output + ",", 0) == 0; }) -
           1},
      {"looking at the source by its name before opening it", count([](const std::string& line) {
         return starts_with_any(line, {"stat", "stat64", "newfstatat", "statx"}) &&
                line.find("\"demo.mod\"") != std::string::npos;
       })},
      {"looking at the source again before its first read",
       std::count_if(from_source.begin(), first_read,
                     [&](const std::string& line) {
                       return on_source(line, {"fstat", "newfstatat", "fstat64", "statx"});
                     }) -
           1},
  };
  for (const Unneeded& call : unneeded) EXPECT_EQ(call.made, 0) << call.what;
  // The trace is the conversion's: the new file took its name.
  EXPECT_EQ(count([](const std::string& line) {
              return starts_with_any(line, {"linkat"}) &&
                     line.find("\"out.mod\"") != std::string::npos;
            }),
            1);
  EXPECT_EQ(read_file(dir / "out.mod").size(), read_file(dir / "demo.mod").size());
}

}  // namespace
}  // namespace vandrel::testing
