// The options: help, version, unknown options, the end of options and the
// quiet switch, each with its exact standard output, error stream and status.
#include <gtest/gtest.h>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;

// Runs the command-line program as a process and compares its exit status, standard output and
// error stream with fixed expectations. A table of argument lists feeds one parameterised test,
// which starts each run in an empty scratch directory and requires it to be empty afterwards. The
// rows cover command lines that end before any conversion; the separate test at the end carries
// one through to a written file. Expected texts are put together from constants and helpers shared
// with the other end-to-end tests.
const std::string kUsageHint = usage_hint(kConvertSynopsis);
// Standard output of the table's status 1 rows, whatever the mistake: an unknown or misplaced
// option prints the same "Invalid parameter count!" as a wrong number of operands. Only the error
// stream tells them apart.
const std::string kRefused = kBanner + "Invalid parameter count!\n\n";

// The rows fill this aggregate by position, so a field added or moved here means changing every
// row.
struct OptionCase {
  // Becomes the last part of the test's name, as in Table/Options.PrintAndEndAsDocumented/Help, so
  // it must be unique in the table and hold only letters, digits and underscores.
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;  // exact, or a prefix when out_is_prefix
  bool out_is_prefix;
  // Compared in full even when out_is_prefix is set, so the help and version rows also require a
  // silent error stream.
  std::string err;
};

// The table runs as suite Table/Options and the plain test below as Options. Without the prefix,
// both would share one suite name with different fixture classes, which GoogleTest rejects.
class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, PrintAndEndAsDocumented) {
  const OptionCase& c = GetParam();
  ScratchDir dir;
  const ProcessResult run = run_vandrel(dir, c.args);
  EXPECT_EQ(run.exit_code, c.status);
  if (c.out_is_prefix) {
    // If the output is shorter than the prefix, substr returns all of it, so the comparison fails
    // instead of throwing. The whole output is added to the message because the comparison shows
    // only the cut part.
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << run.out;
  } else {
    EXPECT_EQ(run.out, c.out);
  }
  EXPECT_EQ(run.err, c.err);
  // The test puts nothing in the directory itself, so an entry here would be something the run
  // left behind, such as an output named "b".
  EXPECT_TRUE(dir.entries().empty());
}

// Only the first line of the help is fixed, up to its line break; the text after it can change
// without breaking these tests.
const std::string kHelpStart = "Usage: " + kConvertSynopsis + "\n";

// The usage hint follows the mode: the conversion's without a mode option, otherwise that of
// --info or --check. "--" is not counted as an operand, so "-- a b c d" reports 4. It also decides
// how "missing.mod --help x.ini" ends: status 0 with the help without it, status 2 for the missing
// source after it.
INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    ::testing::Values(
        OptionCase{"Help", {"--help"}, 0, kHelpStart, true, ""},
        OptionCase{"ShortHelp", {"-h"}, 0, kHelpStart, true, ""},
        OptionCase{"HelpAfterQuiet", {"--quiet", "--help"}, 0, kHelpStart, true, ""},
        OptionCase{"Version", {"--version"}, 0, "vandrel " VANDREL_PROJECT_VERSION "\n", false, ""},
        OptionCase{"UnknownOption",
                   {"--frobnicate", "a", "b", "c"},
                   1,
                   kRefused,
                   false,
                   "vandrel: unknown option '--frobnicate'\n" + kUsageHint},
        OptionCase{"NoArguments",
                   {},
                   1,
                   kRefused,
                   false,
                   "vandrel: expected 3 arguments (SOURCE OUTPUT ORDERS), got 0\n" + kUsageHint},
        OptionCase{"QuietAloneIsNoConversion",
                   {"--quiet"},
                   1,
                   kRefused,
                   false,
                   "vandrel: expected 3 arguments (SOURCE OUTPUT ORDERS), got 0\n" + kUsageHint},
        OptionCase{"ShortQuietAloneIsNoConversion",
                   {"-q"},
                   1,
                   kRefused,
                   false,
                   "vandrel: expected 3 arguments (SOURCE OUTPUT ORDERS), got 0\n" + kUsageHint},
        OptionCase{"FourOperands",
                   {"--", "a", "b", "c", "d"},
                   1,
                   kRefused,
                   false,
                   "vandrel: expected 3 arguments (SOURCE OUTPUT ORDERS), got 4\n" + kUsageHint},
        OptionCase{"JsonWithoutInspection",
                   {"--json", "a", "b", "c"},
                   1,
                   kRefused,
                   false,
                   "vandrel: --json goes with --info, --check or --repair\n" + kUsageHint},
        OptionCase{"HealthOnlyWithoutInfo",
                   {"--check", "--health-only", "a", "b"},
                   1,
                   kRefused,
                   false,
                   "vandrel: --health-only goes with --info\n" + usage_hint(kCheckSynopsis)},
        // Each refusal shows the usage of the mode asked for, the last one.
        OptionCase{"InfoAndCheckTogether",
                   {"--info", "--check", "a", "b"},
                   1,
                   kRefused,
                   false,
                   "vandrel: --info and --check cannot be combined\n" + usage_hint(kCheckSynopsis)},
        OptionCase{"InfoWithoutModules",
                   {"--info", "--json"},
                   1,
                   kRefused,
                   false,
                   "vandrel: expected at least 1 argument (MODULE...), got 0\n" +
                       usage_hint(kInfoSynopsis)},
        OptionCase{"CheckWithOneOperand",
                   {"--check", "a"},
                   1,
                   kRefused,
                   false,
                   "vandrel: expected 2 or 3 arguments (SOURCE [OUTPUT] ORDERS), got 1\n" +
                       usage_hint(kCheckSynopsis)},
        OptionCase{"CheckWithFourOperands",
                   {"--check", "-q", "a", "b", "c", "d"},
                   1,
                   kRefused,
                   false,
                   "vandrel: expected 2 or 3 arguments (SOURCE [OUTPUT] ORDERS), got 4\n" +
                       usage_hint(kCheckSynopsis)},
        OptionCase{"UnknownOptionOfCheck",
                   {"--check", "--frobnicate", "a", "b"},
                   1,
                   kRefused,
                   false,
                   "vandrel: unknown option '--frobnicate'\n" + usage_hint(kCheckSynopsis)},
        OptionCase{"HelpWinsOverModes", {"--check", "--help"}, 0, kHelpStart, true, ""},
        // Options may come anywhere before "--", as GNU programs take them.
        OptionCase{
            "HelpAfterAnOperand", {"missing.mod", "--help", "x.ini"}, 0, kHelpStart, true, ""},
        OptionCase{"JsonAfterTheOperands",
                   {"a", "b", "c", "--json"},
                   1,
                   kRefused,
                   false,
                   "vandrel: --json goes with --info, --check or --repair\n" + kUsageHint},
        OptionCase{"ValueAfterEquals",
                   {"--info", "--jobs=0", "m"},
                   1,
                   kRefused,
                   false,
                   "vandrel: --jobs takes a number from 1 to 1024\n" + usage_hint(kInfoSynopsis)},
        OptionCase{"QuietTakesNoValue",
                   {"--quiet=yes", "a", "b", "c"},
                   1,
                   kRefused,
                   false,
                   "vandrel: unknown option '--quiet=yes'\n" + kUsageHint},
        OptionCase{"ABatchOptionElsewhere",
                   {"a", "b", "c", "--dry-run"},
                   1,
                   kRefused,
                   false,
                   "vandrel: --dry-run goes with --batch\n" + kUsageHint},
        // After "--", arguments are operands, whatever they look like, so
        // this names a missing source.
        OptionCase{"OptionLookingOperand",
                   {"--", "missing.mod", "--help", "x.ini"},
                   2,
                   kBanner + "Can't open ProTracker source file!\n\n",
                   false,
                   "vandrel: cannot open 'missing.mod': No such file or directory\n"}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(Options, DoubleDashLetsASourceStartWithDashes) {
  ScratchDir dir;
  const tools::Bytes module = ModuleBuilder().song({0}).cell(0, 0, 0, {1, 428}).build();
  dir.write("--odd.mod", module);
  dir.write("orders.ini", kNoConversionList);
  // Three operands follow the "--", so this is a plain conversion whose source name happens to
  // look like an option.
  const ProcessResult run = run_vandrel(dir, {"--", "--odd.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, copy_run_prefix(summary(4, "M.K.", 1)) + kWriteDone);
  // A list that changes nothing gives a warning, not a failure: the status stays 0 and the output
  // is still written. The source is named just as it was typed, dashes included.
  EXPECT_EQ(run.err,
            "vandrel: warning: the list changed nothing: out.mod is a copy of --odd.mod\n");
  EXPECT_EQ(read_file(dir / "out.mod"), module);
}

}  // namespace
}  // namespace vandrel::testing
