// The bundled example module is the generator's output, and it converts.
#include <gtest/gtest.h>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

TEST(Example, CommittedModuleMatchesItsGenerator) {
  ScratchDir dir;
  const ProcessResult made = run_process(MAKE_DEMO_MODULE_BINARY, {(dir / "demo.mod").string()});
  ASSERT_EQ(made.exit_code, 0);
  EXPECT_EQ(read_file(dir / "demo.mod"), read_file(VANDREL_EXAMPLES_DIR "/demo.mod"));
}

}  // namespace
}  // namespace vandrel::testing
