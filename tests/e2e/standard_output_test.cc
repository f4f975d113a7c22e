// Every mode whose standard output cannot be written, because it is full
// (/dev/full) or was closed when the program started: the run never ends
// with status 0, the error stream says why, and a conversion writes no
// output when its lines could not be shown.
#include <gtest/gtest.h>

#include "environment_checks.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kList =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n"
    "[CHCONV]\nactive=0\n";

struct Mode {
  const char* what;
  std::vector<std::string> args;
  int status;  // with standard output written as usual
};

const Mode kModes[] = {
    {"conversion to a file", {"in.mod", "out.mod", "list.ini"}, 0},
    {"conversion to standard output", {"-q", "in.mod", "-", "list.ini"}, 0},
    {"conversion refused", {"in.mod", "out.mod", "missing.ini"}, 4},
    {"--check", {"--check", "in.mod", "list.ini"}, 0},
    {"--check --json", {"--check", "--json", "in.mod", "list.ini"}, 0},
    {"--info", {"--info", "in.mod"}, 0},
    {"--info --json", {"--info", "--json", "in.mod"}, 0},
    {"--batch", {"--batch", "list.ini", "--output-dir", "out", "in.mod"}, 0},
    {"--help", {"--help"}, 0},
    {"--version", {"--version"}, 0},
};

struct Way {
  const char* what;
  void (*set)(ProcessOptions&);
  const char* words;
};

const Way kWays[] = {
    {"full", [](ProcessOptions& o) { o.stdout_path = "/dev/full"; }, "No space left on device"},
    {"closed", [](ProcessOptions& o) { o.closed_descriptors = {1}; }, "Bad file descriptor"},
};

TEST(StandardOutput, AFailedWriteNeverEndsWithSuccess) {
  if (const std::string why = why_wrapped(); !why.empty()) GTEST_SKIP() << why;
  for (const Mode& mode : kModes) {
    for (const Way& way : kWays) {
      SCOPED_TRACE(std::string(mode.what) + ", standard output " + way.what);
      ScratchDir dir;
      dir.write("in.mod", tools::ModuleBuilder().song({0}).cell(0, 0, 0, {1, 428}).build());
      dir.write("list.ini", kList);
      ProcessOptions options;
      way.set(options);
      const ProcessResult run = run_vandrel(dir, mode.args, options);
      EXPECT_EQ(run.exit_code, mode.status == 0 ? 6 : mode.status) << run.err;
      // Said once, as the last line, or in the reason of a module refused
      // for it.
      const bool said =
          run.err.ends_with("vandrel: standard output: " + std::string(way.words) + "\n") ||
          run.err.find("cannot write standard output") != std::string::npos;
      EXPECT_TRUE(said) << run.err;
      EXPECT_FALSE(fs::exists(dir / "out.mod"));
    }
  }
}

// The same runs with standard output as usual end as they always have.
TEST(StandardOutput, WrittenAsUsualTheStatusesStand) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.what);
    ScratchDir dir;
    dir.write("in.mod", tools::ModuleBuilder().song({0}).cell(0, 0, 0, {1, 428}).build());
    dir.write("list.ini", kList);
    const ProcessResult run = run_vandrel(dir, mode.args);
    EXPECT_EQ(run.exit_code, mode.status) << run.err;
    EXPECT_EQ(run.err.find("standard output:"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace vandrel::testing
