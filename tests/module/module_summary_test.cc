// The summary lines, with and without a tag.
#include "module/module_summary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vandrel {
namespace {

// The three counts all differ, so lines that swapped their values would fail, and the whole text
// is compared, down to the last newline.
TEST(ModuleSummary, TaggedModuleShowsTheFourTagBytes) {
  ModuleLayout layout;
  layout.tag = {'1', '2', 'C', 'H'};
  layout.channels = 12;
  layout.instruments = 31;
  layout.patterns = 256;
  std::ostringstream out;
  print_module_summary(layout, out);
  EXPECT_EQ(out.str(),
            " - channels: 12 (id \"12CH\")\n - instruments: 31\n - patterns: 256\n");
}

// The tag field is filled here too: leaving out the id depends on which bytes it holds, not on its
// being empty.
TEST(ModuleSummary, UntaggedModuleShowsNoId) {
  ModuleLayout layout;
  layout.tag = {'F', 'L', 'T', '3'};
  layout.channels = 4;
  layout.instruments = 15;
  layout.patterns = 1;
  std::ostringstream out;
  print_module_summary(layout, out);
  EXPECT_EQ(out.str(), " - channels: 4\n - instruments: 15\n - patterns: 1\n");
}

}  // namespace
}  // namespace vandrel
