// Where the orders list is looked for, and lists that read in unusual ways.
#include <gtest/gtest.h>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

// Each test builds a default module in a scratch directory, starts vandrel as a separate process
// and compares the exit code and the whole standard output. kPrefix is the text printed before the
// list's outcome, for that module's 4 channels, tag M.K. and single pattern. A list that cannot be
// opened must end the run with status 4 and leave no output file.
const std::string kPrefix = kBanner + kLoaded + summary(4, "M.K.", 1);

TEST(OrdersListRun, AbsoluteNameFoundWhenItExistsBelowTheCurrentDirectory) {
  ScratchDir dir;
  dir.write("in.mod", tools::ModuleBuilder().build());
  // "/lists/x.ini" is read as <cwd>//lists/x.ini.
  fs::create_directory(dir / "lists");
  dir.write("lists/x.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "/lists/x.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kPrefix + kOrdersLoaded + kWriteDone);
}

TEST(OrdersListRun, CurrentDirectoryThatIsGoneFailsWithStatus4) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows does not let a folder be removed while it is a program's current one";
#endif
  ScratchDir dir;
  const fs::path module = dir.write("in.mod", tools::ModuleBuilder().build());
  fs::create_directory(dir / "gone");
  // The shell runs its operands ("$@"): the emulator's words, if any, and vandrel's.
  std::vector<std::string> args = {
      "-c", "cd '" + (dir / "gone").string() + "' && rmdir ../gone && exec \"$@\"", "sh"};
  const std::vector<std::string> emulator = target_emulator();
  args.insert(args.end(), emulator.begin(), emulator.end());
  // The "sh" before these words becomes $0, so "$@" starts with the emulator or the binary. Source
  // and output are given by full path, leaving orders.ini as the one name that needs the removed
  // directory.
  args.insert(args.end(),
              {VANDREL_BINARY, module.string(), (dir / "out.mod").string(), "orders.ini"});
  const ProcessResult run = run_process("/bin/sh", args);
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_EQ(run.out, kPrefix + kOrdersOpenFailed);
  EXPECT_FALSE(fs::exists(dir / "out.mod"));
}

// The list does exist at this path, but the current directory is put in front of the name, and
// nothing lies at the joined path.
TEST(OrdersListRun, AbsoluteNameIsNotLookedUpWhereItPoints) {
  ScratchDir dir;
  dir.write("in.mod", tools::ModuleBuilder().build());
  const fs::path list = dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", list.string()});
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_EQ(run.out, kPrefix + kOrdersOpenFailed);
  EXPECT_FALSE(fs::exists(dir / "out.mod"));
}

TEST(OrdersListRun, OverlongValueIsCutAndReadsAsNoNumber) {
  ScratchDir dir;
  const tools::Bytes module = tools::ModuleBuilder().build();
  dir.write("in.mod", module);
  // 1 MiB of digits is cut to 2,047, still no 32-bit number: inactive.
  dir.write("long.ini", "[SRCONV]\nactive=0\n[CHCONV]\nactive=" + std::string(1 << 20, '1') + "\n");
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "long.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kPrefix + kOrdersLoaded + kWriteDone);
  // Equal bytes show that the cut value did not switch channel conversion on.
  EXPECT_EQ(read_file(dir / "out.mod"), module);
}

}  // namespace
}  // namespace vandrel::testing
