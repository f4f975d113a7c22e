// The summary a run prints for each tag family, and for near misses that fall
// back to the untagged layout and are then refused.
#include <gtest/gtest.h>

#include "module/module_header.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;

std::string copy_and_report(const tools::Bytes& module) {
  ScratchDir dir;
  dir.write("in.mod", module);
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_file(dir / "out.mod"), module);
  return run.out;
}

TEST(DetectionRun, EachTagFamilyPrintsItsChannelsAndId) {
  const std::pair<std::string, int> cases[] = {
      {"M.K.", 4}, {"M!K!", 4}, {"M&K!", 4}, {"N.T.", 4}, {"OKTA", 8}, {"CD81", 8},
      {"16CN", 16}, {"32CN", 32}, {"FLT8", 8}, {"TDZ4", 4}, {"6CHN", 6},
      {"10CH", 10}, {"25CH", 25}, {"32CH", 32}};
  for (const auto& [tag, channels] : cases) {
    const tools::Bytes module =
        ModuleBuilder().tag(tag).channels(channels).song({0, 1, 0}).build();
    EXPECT_EQ(copy_and_report(module),
              copy_run_prefix(summary(channels, tag, 2)) + kWriteDone)
        << tag;
  }
}

TEST(DetectionRun, NearMissesAreUntaggedAndTheirHeaderIsRefused) {
  // Detection and its summary stay as for any untagged module; then byte
  // 1080, a cell of pattern 0 here, names a sample above 15, which no
  // 15-instrument module has, so nothing is written.
  for (const std::string near_miss : {"FLT3", "2CHN", "33CH", "09CH", "m.k."}) {
    tools::Bytes module = ModuleBuilder().tag("").song({0, 1}).build();
    std::copy(near_miss.begin(), near_miss.end(), module.begin() + kTagOffset);
    ScratchDir dir;
    dir.write("in.mod", module);
    dir.write("orders.ini", kNoConversionList);
    const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
    EXPECT_EQ(run.exit_code, 7) << near_miss;
    EXPECT_EQ(run.out, kBanner + kLoaded + summary(4, "", 2) + kSourceInvalid) << near_miss;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mod")) << near_miss;
  }
}

TEST(DetectionRun, OrderEntry255GivesTheLargestPatternCount) {
  // 256 patterns of 1 KiB each must all be present and are all copied.
  const tools::Bytes module = ModuleBuilder().tag("N.T.").song({255}).build();
  EXPECT_EQ(copy_and_report(module), copy_run_prefix(summary(4, "N.T.", 256)) + kWriteDone);
}

}  // namespace
}  // namespace vandrel::testing
