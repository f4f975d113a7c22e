// Sources too short for the header or for the pattern data their layout
// announces: status 7 at the right point, the output left alone.
#include <gtest/gtest.h>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;

// Modules are cut at chosen sizes and run against an earlier output, which must survive unchanged
// together with the source. How much is printed before the failure depends on the cut: below 1084
// bytes the header is incomplete and no summary appears, while from there on the summary comes
// first and the missing pattern data fails afterwards.
struct ShortCase {
  const char* what;
  tools::Bytes module;
  std::string printed_before_failure;
};

TEST(ShortSource, FailsWithStatus7AndTouchesNoOutput) {
  const tools::Bytes tagged = ModuleBuilder().tag("8CHN").channels(8).song({0, 1}).build();
  const tools::Bytes untagged = ModuleBuilder().tag("").song({0}).build();
  // Works on its own copy, so one module serves several cases. The size must not exceed the
  // module's, or resize would append zeros.
  auto cut = [](tools::Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  const std::string header_fail = kBanner + kLoaded;
  const std::string grid_fail_tagged = kBanner + kLoaded + summary(8, "8CHN", 2);
  const std::string grid_fail_untagged = kBanner + kLoaded + summary(4, "", 1);
  const ShortCase cases[] = {
      {"empty file", {}, header_fail},
      {"one byte", {0x4D}, header_fail},
      {"1083 bytes", cut(tagged, 1083), header_fail},
      {"header only", cut(tagged, 1084), grid_fail_tagged},
      {"one byte short of the grid", cut(tagged, tagged.size() - 1), grid_fail_tagged},
      {"half the grid", cut(tagged, 1084 + 64 * 8 * 4), grid_fail_tagged},
      {"untagged, one byte short", cut(untagged, untagged.size() - 1), grid_fail_untagged},
  };
  for (const ShortCase& c : cases) {
    ScratchDir dir;
    dir.write("in.mod", c.module);
    dir.write("orders.ini", kNoConversionList);
    dir.write("out.mod", std::string("previous output"));
    const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
    EXPECT_EQ(run.exit_code, 7) << c.what;
    EXPECT_EQ(run.out, c.printed_before_failure + kSourceInvalid) << c.what;
    EXPECT_EQ(read_file(dir / "out.mod"), tools::Bytes({'p', 'r', 'e', 'v', 'i', 'o', 'u', 's', ' ',
                                                        'o', 'u', 't', 'p', 'u', 't'}))
        << c.what;
    EXPECT_EQ(read_file(dir / "in.mod"), c.module) << c.what;
  }
}

// The highest pattern number counts, not the length of the song: {0, 3} needs four patterns, 1084
// + 4 * 1024 = 5180 bytes.
TEST(ShortSource, ExactlyTheGridIsEnough) {
  const tools::Bytes module = ModuleBuilder().tag("FLT4").song({0, 3}).build();
  ScratchDir dir;
  dir.write("in.mod", module);
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_file(dir / "out.mod"), module);
}

}  // namespace
}  // namespace vandrel::testing
