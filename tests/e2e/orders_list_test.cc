// Runs whose orders list cannot be opened (status 4) or is invalid
// (status 5): the exact console text, and no output created or changed.
#include <functional>

#include <gtest/gtest.h>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPrefix = kBanner + kLoaded + summary(4, "M.K.", 1);

struct RefusedCase {
  const char* what;
  std::function<std::string(const ScratchDir&)> prepare;  // returns the third argument
  int status;
};

TEST(OrdersListRun, RefusedListsTouchNoOutput) {
  const RefusedCase cases[] = {
      {"missing list", [](const ScratchDir&) { return std::string("none.ini"); }, 4},
      {"list is a directory",
       [](const ScratchDir& dir) {
         fs::create_directory(dir / "lists.ini");
         return std::string("lists.ini");
       },
       4},
      {"absolute name is looked up below the current directory",
       [](const ScratchDir& dir) {
         return dir.write("orders.ini", kNoConversionList).string();
       },
       4},
      {"empty list", [](const ScratchDir& dir) { dir.write("empty.ini", std::string()); return std::string("empty.ini"); }, 5},
      {"binary garbage",
       [](const ScratchDir& dir) {
         tools::Bytes garbage;
         std::uint32_t state = 7;
         for (int i = 0; i < 5000; ++i) {
           state = state * 1664525u + 1013904223u;
           garbage.push_back(static_cast<std::uint8_t>(state >> 24));
         }
         dir.write("garbage.ini", garbage);
         return std::string("garbage.ini");
       },
       5},
      {"one line of 1 MiB",
       [](const ScratchDir& dir) {
         dir.write("long.ini", "[SRCONV]\nactive=0\n[CHCONV]\nactive=" + std::string(1 << 20, '1') + "\n");
         return std::string("long.ini");
       },
       // The value is cut to 2047 digits, which is no 32-bit number: inactive.
       0},
      {"CHCONV missing",
       [](const ScratchDir& dir) {
         dir.write("half.ini", std::string("[SRCONV]\nactive=0\n"));
         return std::string("half.ini");
       },
       5},
  };
  for (const RefusedCase& c : cases) {
    ScratchDir dir;
    const tools::Bytes module = tools::ModuleBuilder().build();
    dir.write("in.mod", module);
    dir.write("out.mod", std::string("keep me"));
    const std::string list = c.prepare(dir);
    const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", list});
    EXPECT_EQ(run.exit_code, c.status) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    if (c.status == 0) {
      EXPECT_EQ(run.out, kPrefix + kOrdersLoaded + kWriteDone) << c.what;
      continue;
    }
    EXPECT_EQ(run.out, kPrefix + (c.status == 4 ? kOrdersOpenFailed : kOrdersInvalid)) << c.what;
    const tools::Bytes kept = read_file(dir / "out.mod");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me") << c.what;
    EXPECT_EQ(read_file(dir / "in.mod"), module) << c.what;
  }
}

TEST(OrdersListRun, AbsoluteNameFoundWhenItExistsBelowTheCurrentDirectory) {
  ScratchDir dir;
  dir.write("in.mod", tools::ModuleBuilder().build());
  // "/lists/x.ini" is read as <cwd>//lists/x.ini.
  fs::create_directory(dir / "lists");
  dir.write("lists/x.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "/lists/x.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kPrefix + kOrdersLoaded + kWriteDone);
}

TEST(OrdersListRun, CurrentDirectoryThatIsGoneFailsWithStatus4) {
  ScratchDir dir;
  const fs::path module = dir.write("in.mod", tools::ModuleBuilder().build());
  fs::create_directory(dir / "gone");
  const std::string script = "cd '" + (dir / "gone").string() + "' && rmdir ../gone && exec '" +
                             VANDREL_BINARY + "' '" + module.string() + "' '" +
                             (dir / "out.mod").string() + "' orders.ini";
  const ProcessResult run = run_process("/bin/sh", {"-c", script});
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_EQ(run.out, kPrefix + kOrdersOpenFailed);
  EXPECT_FALSE(fs::exists(dir / "out.mod"));
}

}  // namespace
}  // namespace vandrel::testing
