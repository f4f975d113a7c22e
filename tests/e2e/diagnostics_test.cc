// What runs say on the error stream: the reason after each refusal, the
// warnings for what a run passes over, and --quiet. Standard output and the
// status stay exactly as without them.
#include <gtest/gtest.h>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;

const std::string kSummary = summary(4, "M.K.", 1);
// What a run prints before it turns to the list; each case in the table appends its own ending.
// Strings at namespace scope are initialized in the order they are defined, so kSummary has to
// stay above this line.
const std::string kLoadedRun = kBanner + kLoaded + kSummary;

// Sample 1 at 4,000 Hz: its period 1,000 becomes 2,091 and is clamped.
const tools::Bytes kModule =
    ModuleBuilder().song({0}).cell(0, 0, 1, {1, 1000}).cell(0, 3, 1, {0, 500}).build();

struct DiagnosticCase {
  const char* name;
  std::vector<std::string> options;  // before the three operands
  // Kept apart from the text so that a case can name a list that does not exist.
  std::string list_name;
  // Empty means that no list file is written at all, not that an empty one is.
  std::string list;
  int status;
  std::string out;
  std::string err;  // "DIR" stands for the scratch directory
};

class Diagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

// Both streams are compared whole, so a warning that is missing, added, reordered or printed on
// the wrong stream fails the case.
TEST_P(Diagnostics, ReasonsAndWarningsGoToTheErrorStream) {
  const DiagnosticCase& c = GetParam();
  ScratchDir dir;
  dir.write("in.mod", kModule);
  // The text goes to list.ini whatever list_name says, so a case that has text must also name
  // list.ini.
  if (!c.list.empty()) dir.write("list.ini", c.list);
  std::vector<std::string> args = c.options;
  for (const char* operand : {"in.mod", "out.mod"}) args.emplace_back(operand);
  args.push_back(c.list_name);
  const ProcessResult run = run_vandrel(dir, args);
  EXPECT_EQ(run.exit_code, c.status);
  EXPECT_EQ(run.out, c.out);
  std::string err = c.err;
  // The scratch directory is known only at run time, so expected texts write DIR for it. The
  // condition searches again after each replacement and ends the loop when none is left.
  for (std::size_t at; (at = err.find("DIR")) != std::string::npos;) {
    err.replace(at, 3, shown_path(dir.path()));
  }
  EXPECT_EQ(run.err, err);
}

// Turns rates off but has no [CHCONV] section, so alone it is refused with status 5, as
// MissingSection expects; other cases add a channel section to it.
const std::string kRatesOff = "[SRCONV]\nactive=0\n";
const std::string kChannelsOff = "[CHCONV]\nactive=0\n";
const std::string kClamping =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=4000\n" + kChannelsOff;
const std::string kTraps = "[SRCONV]\nactive=true\n01=16726\n[CHCONV]\nactive=0\n[CHCNV]\n1=2\n";

// TrapsWarnAndTheRunGoesOn and QuietDropsWarnings share a list and differ only in --quiet, while
// InvalidValueNamesTheCheck shows that --quiet keeps the reason for a refusal. CleanRunIsSilent
// swaps channels 1 and 2 because the notes are in channel 2: the output really changes, so no copy
// warning is due. A list that cannot be opened gives status 4, one that is refused for its content
// 5. The double slash in the absolute name's lookup comes from joining it to the directory
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, Diagnostics,
    ::testing::Values(
        DiagnosticCase{"CleanRunIsSilent",
                       {},
                       "list.ini",
                       kRatesOff + "[CHCONV]\nactive=1\n1=2\n2=1\n",
                       0,
                       kLoadedRun + kOrdersLoaded + "Channel swap ... done\n" + kWriteDone,
                       ""},
        DiagnosticCase{"ListThatChangesNothingSaysSo",
                       {},
                       "list.ini",
                       kRatesOff + kChannelsOff,
                       0,
                       kLoadedRun + kOrdersLoaded + kWriteDone,
                       "vandrel: warning: the list changed nothing: out.mod is a copy of in.mod\n"},
        DiagnosticCase{"TrapsWarnAndTheRunGoesOn",
                       {},
                       "list.ini",
                       kTraps,
                       0,
                       kLoadedRun + kOrdersLoaded + kWriteDone,
                       "vandrel: warning: list.ini:2: [SRCONV] active = true is not a number; "
                       "taken as 0 (inactive)\n"
                       "vandrel: warning: list.ini:3: [SRCONV] key '01' is never read: numbered "
                       "keys are plain numbers, like 1\n"
                       "vandrel: warning: list.ini:6: section [CHCNV] is never read; did you "
                       "mean [CHCONV]?\n"
                       "vandrel: warning: the list changed nothing: out.mod is a copy of in.mod\n"},
        DiagnosticCase{"QuietDropsWarnings",
                       {"--quiet"},
                       "list.ini",
                       kTraps,
                       0,
                       kLoadedRun + kOrdersLoaded + kWriteDone,
                       ""},
        DiagnosticCase{"ClampedNotesAreCountedPerSample",
                       {},
                       "list.ini",
                       kClamping,
                       0,
                       kLoadedRun + kOrdersLoaded +
                           "Converting periods ... done, some periods out of limits\n" + kWriteDone,
                       "vandrel: warning: sample 1: 1 note lowered to max_per 1814; first at "
                       "pattern 0, row 0, channel 2 (period 1000 retuned to 2091)\n"
                       // 500 plays as 508; 1045 as 1016, not 508 * 8363 / 4000 = 1062.1.
                       "vandrel: warning: sample 1: 1 of 1 note got periods between the notes of "
                       "the period table, which players that load periods as table notes "
                       "(libopenmpt, libxmp) play up to +76.82 cents off; method=notes in "
                       "[SRCONV] moves notes by whole table notes and sets the sample's finetune "
                       "instead\n"},
        DiagnosticCase{"MissingList",
                       {},
                       "none.ini",
                       "",
                       4,
                       kLoadedRun + kOrdersOpenFailed,
                       "vandrel: cannot open conversion orders list 'none.ini' (looked up as "
                       "'DIR/none.ini'): No such file or directory\n"},
        DiagnosticCase{"AbsoluteListNameGetsAHint",
                       {},
                       "/etc/none.ini",
                       "",
                       4,
                       kLoadedRun + kOrdersOpenFailed,
                       "vandrel: cannot open conversion orders list '/etc/none.ini' (looked up as "
                       "'DIR//etc/none.ini'): No such file or directory\n"
                       "hint: lists are always looked up below the current directory\n"},
        DiagnosticCase{
            "InvalidValueNamesTheCheck",
            {"--quiet"},
            "list.ini",
            "[SRCONV]\nactive=1\nmin_per=113\nmax_per=1814\nbase_freq=8363\n" + kChannelsOff,
            5,
            kLoadedRun + kOrdersInvalid,
            "vandrel: list.ini:3: [SRCONV] min_per = 113 is outside 20..108\n"},
        DiagnosticCase{"MissingSection",
                       {},
                       "list.ini",
                       kRatesOff,
                       5,
                       kLoadedRun + kOrdersInvalid,
                       "vandrel: list.ini: section [CHCONV] is missing or has no keys\n"}),
    [](const ::testing::TestParamInfo<DiagnosticCase>& info) {
      // GoogleTest makes this part of the test's name, so case names must be unique and hold only
      // letters, digits and underscores.
      return std::string(info.param.name);
    });

// Stands outside the table because the cases there all convert kModule.
TEST(Diagnostics, ShortSourceSaysHowShort) {
  ScratchDir dir;
  dir.write("tiny.mod", tools::Bytes(10, 0));
  // A valid list, so the source is the only reason to refuse the run.
  dir.write("list.ini", kRatesOff + kChannelsOff);
  const ProcessResult run = run_vandrel(dir, {"tiny.mod", "out.mod", "list.ini"});
  EXPECT_EQ(run.exit_code, 7);
  // Neither the summary nor the line about loaded orders appears: the size is checked before the
  // header is reported or the list is read.
  EXPECT_EQ(run.out, kBanner + kLoaded + kSourceInvalid);
  // 1084 bytes are the 20-byte title, 31 sample headers of 30 bytes, 2 bytes for song length and
  // restart, 128 song positions and the 4-byte tag.
  EXPECT_EQ(run.err, "vandrel: tiny.mod: shorter than a module header: 10 bytes of 1084\n");
}

}  // namespace
}  // namespace vandrel::testing
