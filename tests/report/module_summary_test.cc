// The summary lines, with and without a tag.
#include "report/module_summary.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

// The tag is four separate bytes; the summary joins them, puts quotes around them and sets them
// beside the channel count.
TEST(ModuleSummary, TaggedModuleShowsTheFourTagBytes) {
  ModuleLayout layout;
  layout.tag = {'1', '2', 'C', 'H'};
  layout.channels = 12;
  layout.instruments = 31;
  layout.patterns = 256;
  EXPECT_EQ(module_summary(layout),
            " - channels: 12 (id \"12CH\")\n - instruments: 31\n - patterns: 256\n");
}

// Tag bytes are set here too, yet no id may appear: a filled tag alone does not make the summary
// show one.
TEST(ModuleSummary, UntaggedModuleShowsNoId) {
  ModuleLayout layout;
  layout.tag = {'F', 'L', 'T', '3'};
  layout.channels = 4;
  layout.instruments = 15;
  layout.patterns = 1;
  EXPECT_EQ(module_summary(layout), " - channels: 4\n - instruments: 15\n - patterns: 1\n");
}

}  // namespace
}  // namespace vandrel
