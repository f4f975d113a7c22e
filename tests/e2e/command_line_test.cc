// Plain copies: every byte kept, trailing data included, also in place and
// when the source holds exactly its pattern data.
#include <gtest/gtest.h>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;

TEST(CommandLine, CopyKeepsEveryByteIncludingTrailingData) {
  ScratchDir dir;
  tools::Bytes trailing;
  // The factor 7 is odd, so the stored low eight bits run through all 256 values before they
  // repeat (i = 37 gives 259, stored as 3); a tail cut short or shifted by a few bytes compares
  // unequal.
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
  // Changing nothing is no failure: the status stays 0 and only the error stream mentions it.
  EXPECT_EQ(run.err, "vandrel: warning: the list changed nothing: out.mod is a copy of in.mod\n");
  EXPECT_EQ(read_file(dir / "out.mod"), module);
}

TEST(CommandLine, OutputMayBeTheSource) {
  ScratchDir dir;
  const tools::Bytes module = ModuleBuilder()
                                  .tag("")
                                  .song({0, 2, 1})
                                  .sample(1, {"s", tools::Bytes(8)})
                                  .trailing({1, 2, 3})
                                  .build();
  dir.write("song.mod", module);
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"song.mod", "song.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, copy_run_prefix(summary(4, "", 3)) + kWriteDone);
  // The run wrote over its own source, so the comparison needs the bytes still held in memory.
  EXPECT_EQ(read_file(dir / "song.mod"), module);
  // The exact listing also fails if a run leaves a temporary file beside the module.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"orders.ini", "song.mod"}));
}

TEST(CommandLine, ExactlyTheGridIsEnough) {
  // The highest pattern number in the song is 3, so four patterns are stored, the 4 that ends the
  // summary, though the song plays two of them. No sample or trailing bytes are added after them.
  const tools::Bytes module = ModuleBuilder().tag("FLT4").song({0, 3}).build();
  ScratchDir dir;
  dir.write("in.mod", module);
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, copy_run_prefix(summary(4, "FLT4", 4)) + kWriteDone);
  EXPECT_EQ(read_file(dir / "out.mod"), module);
}

}  // namespace
}  // namespace vandrel::testing
