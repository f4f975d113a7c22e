// The command line and loading: argument counts, sources that cannot be
// opened or sized, and a plain copy that keeps every byte.
#include <gtest/gtest.h>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;

TEST(CommandLine, WrongArgumentCountsOpenNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"in.mod", "out.mod"}, {"in.mod", "out.mod", "orders.ini", "extra"}, {"in.mod"}};
  for (const auto& args : cases) {
    ScratchDir dir;
    dir.write("in.mod", ModuleBuilder().build());
    const ProcessResult run = run_vandrel(dir, args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, kBanner + "Invalid parameter count!\n\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.mod"});
  }
}

TEST(CommandLine, SourcesThatCannotBeOpened) {
  ScratchDir dir;
  dir.write("orders.ini", kNoConversionList);
  std::filesystem::create_directory(dir / "folder.mod");
  for (const std::string source : {"missing.mod", "folder.mod", ""}) {
    const ProcessResult run = run_vandrel(dir, {source, "out.mod", "orders.ini"});
    EXPECT_EQ(run.exit_code, 2) << source;
    EXPECT_EQ(run.out, kBanner + "Can't open ProTracker source file!\n\n") << source;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mod"));
  }
}

TEST(CommandLine, PipeAsSourceHasNoUsableSize) {
  ScratchDir dir;
  dir.write("orders.ini", kNoConversionList);
  const tools::Bytes module = ModuleBuilder().build();
  ProcessOptions options;
  options.stdin_pipe = std::string(module.begin(), module.end());
  const ProcessResult run = run_vandrel(dir, {"/dev/stdin", "out.mod", "orders.ini"}, options);
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.out, kBanner + "System error!\n\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.mod"));
}

TEST(CommandLine, CopyKeepsEveryByteIncludingTrailingData) {
  ScratchDir dir;
  tools::Bytes trailing;
  for (int i = 0; i < 3000; ++i) trailing.push_back(static_cast<std::uint8_t>(i * 7));
  const tools::Bytes module = ModuleBuilder()
                                  .tag("M.K.")
                                  .song({0, 1})
                                  .cell(1, 63, 3, {5, 428, 0xC, 0x40})
                                  .sample(1, {"s", tools::Bytes(100, 0x55)})
                                  .trailing(trailing)
                                  .build();
  dir.write("in.mod", module);
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, copy_run_prefix(summary(4, "M.K.", 2)) + kWriteDone);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir / "out.mod"), module);
}

TEST(CommandLine, OutputMayBeTheSource) {
  ScratchDir dir;
  const tools::Bytes module = ModuleBuilder().tag("").song({0, 2, 1}).trailing({1, 2, 3}).build();
  dir.write("song.mod", module);
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"song.mod", "song.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, copy_run_prefix(summary(4, "", 3)) + kWriteDone);
  EXPECT_EQ(read_file(dir / "song.mod"), module);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"orders.ini", "song.mod"}));
}

}  // namespace
}  // namespace vandrel::testing
