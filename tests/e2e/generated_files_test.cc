// Committed files made by the project's generators equal what the
// generators write now: the example module and the fuzz seed corpus.
#include <gtest/gtest.h>

#include <algorithm>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

TEST(Example, CommittedModuleMatchesItsGenerator) {
  ScratchDir dir;
  const ProcessResult made = run_built(MAKE_DEMO_MODULE_BINARY, {(dir / "demo.mod").string()});
  ASSERT_EQ(made.exit_code, 0);
  EXPECT_EQ(read_file(dir / "demo.mod"), read_file(VANDREL_EXAMPLES_DIR "/demo.mod"));
}

TEST(FuzzSeeds, CommittedCorpusMatchesItsGenerator) {
  ScratchDir dir;
  const ProcessResult made = run_built(MAKE_SEED_CORPUS_BINARY, {dir.path().string()});
  ASSERT_EQ(made.exit_code, 0);
  const std::filesystem::path committed = VANDREL_FUZZ_CORPUS_DIR;
  std::vector<std::string> committed_names;
  for (const auto& entry : std::filesystem::directory_iterator(committed)) {
    committed_names.push_back(entry.path().filename().string());
  }
  std::sort(committed_names.begin(), committed_names.end());
  EXPECT_EQ(dir.entries(), committed_names);
  for (const std::string& name : dir.entries()) {
    EXPECT_EQ(read_file(dir / name), read_file(committed / name)) << name;
  }
}

}  // namespace
}  // namespace vandrel::testing
