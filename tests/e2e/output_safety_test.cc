// Successful writes: replaced files keep their mode, new files get the usual
// one, links keep pointing where they did, devices are written in place.
#include <sys/stat.h>

#include <gtest/gtest.h>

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
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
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

}  // namespace
}  // namespace vandrel::testing
