// What a new user runs into: operands in the wrong order, a remap that
// loses a channel, -q, --check in front of a conversion, section names with
// letters swapped, and list names given as absolute paths.
#include <gtest/gtest.h>

#include <functional>

#include "environment_checks.h"
#include "test_names.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;
using tools::ModuleBuilder;

// Two notes, one on channel 1 and one on channel 4 counting from one; channels 2 and 3 stay empty.
// The expected results depend on this: under remap 1=2 the empty channel 2 replaces the first
// note, which the check reports as 1 changed cell of 3 bytes. Moving or adding a cell changes
// those counts.
const tools::Bytes kModule =
    ModuleBuilder().song({0}).cell(0, 0, 0, {1, 428}).cell(0, 1, 3, {2, 214}).build();
// The expected standard output is built up as prefixes, one per stage reached: module loaded, list
// loaded, channels swapped. A case appends the line its run ends with. Each constant uses the one
// before it, and initialisation within a source file follows definition order, so they must stay
// in this sequence.
const std::string kLoadedRun = kBanner + kLoaded + summary(4, "M.K.", 1);
const std::string kConverted = kLoadedRun + kOrdersLoaded;
const std::string kRemapped = kConverted + "Channel swap ... done\n";
const std::string kRatesOff = "[SRCONV]\nactive=0\n";
const std::string kChannelsOff = "[CHCONV]\nactive=0\n";

// Builds a list that leaves the rates alone and remaps channels. A key is the output channel and
// its value the source channel, both counted from one; an output channel without a key keeps its
// own source. So "1=2" gives sources 2 2 3 4 (1 dropped, 2 used twice), and "2=1, 3=1" gives 1 1 1
// 4 (2 and 3 dropped, 1 used three times).
std::string remap(const std::string& keys) { return kRatesOff + "[CHCONV]\nactive=1\n" + keys; }

struct FirstUseCase {
  // Also becomes the test's name, so it has to differ from the other descriptions in the table.
  const char* what;
  std::string list;  // list.ini
  // The command line in the order typed, which in several cases is the very thing under test.
  std::vector<std::string> args;
  // In this table 0 is a finished conversion or check, 1 a wrong number of operands and 5 an
  // orders list that was opened but rejected.
  int status;
  // Compared whole, like err, so an additional or missing line fails the case.
  std::string out;
  std::string err;
  std::vector<std::string> entries_after;  // the directory's, sorted
};

// The directory holds in.mod, list.ini and earlier.mod (a module, as an
// earlier conversion leaves one).
class FirstUse : public ::testing::TestWithParam<FirstUseCase> {};

// Runs one command line in a fresh directory and compares everything it leaves behind: status,
// both output streams and the list of files. No case depends on what another one wrote.
TEST_P(FirstUse, RunsAsDocumented) {
  const FirstUseCase& c = GetParam();
  ScratchDir dir;
  dir.write("in.mod", kModule);
  dir.write("earlier.mod", ModuleBuilder().tag("").song({0, 0}).build());
  dir.write("list.ini", c.list);
  const ProcessResult run = run_vandrel(dir, c.args);
  EXPECT_EQ(run.exit_code, c.status) << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  // Comparing the full listing also catches a leftover temporary file, or an output created by a
  // run that should have failed.
  EXPECT_EQ(dir.entries(), c.entries_after);
  // The source must keep its bytes whatever the outcome, including the cases that name in.mod as
  // ORDERS too.
  EXPECT_EQ(read_file(dir / "in.mod"), kModule);
}

// The three files the test itself writes, expected after a check or a failed run. Like kWithOut it
// must be in sorted order, because it is compared element by element with a sorted listing.
const std::vector<std::string> kUntouched = {"earlier.mod", "in.mod", "list.ini"};
// What a run whose list asks for nothing says of its output.
const std::string kNothingChanged =
    "vandrel: warning: the list changed nothing: out.mod is a copy of in.mod\n";
const std::vector<std::string> kWithOut = {"earlier.mod", "in.mod", "list.ini", "out.mod"};
const std::string kSwapped =
    "vandrel: earlier.mod: looks like a module, not an orders list: are OUTPUT and ORDERS "
    "swapped?\n";

INSTANTIATE_TEST_SUITE_P(
    Table, FirstUse,
    ::testing::Values(
        // OUTPUT and ORDERS swapped: one line, no warning about each "line".
        FirstUseCase{"swapped OUTPUT and ORDERS",
                     kRatesOff + kChannelsOff,
                     {"in.mod", "list.ini", "earlier.mod"},
                     5,
                     kLoadedRun + kOrdersInvalid,
                     kSwapped,
                     kUntouched},
        FirstUseCase{
            "swapped, tagged module as ORDERS",
            kRatesOff + kChannelsOff,
            {"in.mod", "list.ini", "in.mod"},
            5,
            kLoadedRun + kOrdersInvalid,
            "vandrel: in.mod: looks like a module, not an orders list: are OUTPUT and ORDERS "
            "swapped?\n",
            kUntouched},
        FirstUseCase{"swapped in a check",
                     kRatesOff + kChannelsOff,
                     {"--check", "in.mod", "list.ini", "earlier.mod"},
                     5,
                     kLoadedRun + kOrdersInvalid,
                     kSwapped,
                     kUntouched},
        FirstUseCase{"module as ORDERS of a check without OUTPUT",
                     kRatesOff + kChannelsOff,
                     {"--check", "in.mod", "earlier.mod"},
                     5,
                     kLoadedRun + kOrdersInvalid,
                     "vandrel: earlier.mod: looks like a module, not an orders list\n",
                     kUntouched},
        // Channels dropped or used twice: one warning, which --quiet hides.
        FirstUseCase{
            "a drop and a duplicate",
            remap("1=2\n"),
            {"in.mod", "out.mod", "list.ini"},
            0,
            kRemapped + kWriteDone,
            "vandrel: warning: list.ini: channel 1 of the source is dropped; channel 2 is used "
            "twice\n",
            kWithOut},
        FirstUseCase{
            "two drops and two duplicates",
            remap("1=2\n3=4\n"),
            {"in.mod", "out.mod", "list.ini"},
            0,
            kRemapped + kWriteDone,
            "vandrel: warning: list.ini: channels 1 and 3 of the source are dropped; channel 2 "
            "is used twice; channel 4 is used twice\n",
            kWithOut},
        FirstUseCase{
            "one source channel taken three times",
            remap("2=1\n3=1\n"),
            {"in.mod", "out.mod", "list.ini"},
            0,
            kRemapped + kWriteDone,
            "vandrel: warning: list.ini: channels 2 and 3 of the source are dropped; channel 1 "
            "is used 3 times\n",
            kWithOut},
        FirstUseCase{"a permutation drops nothing",
                     remap("1=4\n2=1\n3=2\n4=3\n"),
                     {"in.mod", "out.mod", "list.ini"},
                     0,
                     kRemapped + kWriteDone,
                     "",
                     kWithOut},
        FirstUseCase{"quiet hides the drop",
                     remap("1=2\n"),
                     {"--quiet", "in.mod", "out.mod", "list.ini"},
                     0,
                     kRemapped + kWriteDone,
                     "",
                     kWithOut},
        FirstUseCase{"-q hides the drop",
                     remap("1=2\n"),
                     {"-q", "in.mod", "out.mod", "list.ini"},
                     0,
                     kRemapped + kWriteDone,
                     "",
                     kWithOut},
        FirstUseCase{
            "the check warns too",
            remap("1=2\n"),
            {"--check", "in.mod", "list.ini"},
            0,
            kRemapped + "Check only, nothing written:\n - retuning: not asked for\n"
                        " - remapping: output channels 1 to 4 take source channels 2 2 3 4\n"
                        "   dropped: 1; duplicated: 2\n - changed: 1 cells, 3 bytes\n",
            "vandrel: warning: list.ini: channel 1 of the source is dropped; channel 2 is used "
            "twice\n",
            kUntouched},
        // -q is --quiet, and like any option it may come anywhere.
        FirstUseCase{"-q converts quietly",
                     kRatesOff + kChannelsOff + "[CHCNV]\n",
                     {"-q", "in.mod", "out.mod", "list.ini"},
                     0,
                     kConverted + kWriteDone,
                     "",
                     kWithOut},
        FirstUseCase{"-q after the operands converts quietly",
                     kRatesOff + kChannelsOff + "[CHCNV]\n",
                     {"in.mod", "out.mod", "list.ini", "-q"},
                     0,
                     kConverted + kWriteDone,
                     "",
                     kWithOut},
        // After "--", it is an operand.
        FirstUseCase{"-q after -- is an operand",
                     kRatesOff + kChannelsOff,
                     {"--", "in.mod", "out.mod", "list.ini", "-q"},
                     1,
                     kBanner + "Invalid parameter count!\n\n",
                     "vandrel: expected 3 arguments (SOURCE OUTPUT ORDERS), got 4\n" +
                         usage_hint(kConvertSynopsis),
                     kUntouched},
        // Section names one edit off, a swap of neighbours being one edit.
        FirstUseCase{
            "neighbours swapped",
            "[SRCNOV]\nactive=0\n" + kRatesOff + kChannelsOff + "[HCCONV]\n1=2\n",
            {"in.mod", "out.mod", "list.ini"},
            0,
            kConverted + kWriteDone,
            "vandrel: warning: list.ini:1: section [SRCNOV] is never read; did you mean [SRCONV]?\n"
            "vandrel: warning: list.ini:7: section [HCCONV] is never read; did you mean "
            "[CHCONV]?\n" +
                kNothingChanged,
            kWithOut},
        FirstUseCase{
            "one letter more, less or wrong",
            kRatesOff + kChannelsOff + "[SRCONVV]\nx=1\n[CHCNV]\nx=1\n[srconx]\nx=1\n",
            {"in.mod", "out.mod", "list.ini"},
            0,
            kConverted + kWriteDone,
            "vandrel: warning: list.ini:5: section [SRCONVV] is never read; did you mean "
            "[SRCONV]?\n"
            "vandrel: warning: list.ini:7: section [CHCNV] is never read; did you mean [CHCONV]?\n"
            "vandrel: warning: list.ini:9: section [srconx] is never read; did you mean "
            "[SRCONV]?\n" +
                kNothingChanged,
            kWithOut},
        FirstUseCase{
            "two edits get no guess",
            kRatesOff + kChannelsOff + "[SRNOCV]\nx=1\n",
            {"in.mod", "out.mod", "list.ini"},
            0,
            kConverted + kWriteDone,
            "vandrel: warning: list.ini:5: section [SRNOCV] is never read\n" + kNothingChanged,
            kWithOut},
        // What is said about one line is one warning.
        FirstUseCase{
            "one warning a line",
            kRatesOff + "rate=" + std::string(3000, '7') + "\n" + kChannelsOff,
            {"in.mod", "out.mod", "list.ini"},
            0,
            kConverted + kWriteDone,
            "vandrel: warning: list.ini:3: [SRCONV] key 'rate' is never read: it is not a key of "
            "[SRCONV]; [SRCONV] rate: value cut to its first 2047 characters\n" +
                kNothingChanged,
            kWithOut}),
    [](const ::testing::TestParamInfo<FirstUseCase>& info) {
      // GoogleTest requires parameter names to be unique and free of spaces and punctuation, so
      // the description goes through this helper before it is used.
      return description_test_name(info.param.what);
    });

// --check in front of a conversion's command line runs it dry: the same
// lines, warnings and reason as the conversion up to its write, and the
// status it ends with, while nothing is written or created.
struct DryRunCase {
  const char* what;
  // The OUTPUT operand as typed. It may be a plain file, a device, a directory or a path whose
  // parent does not exist.
  std::string output;
  // Arranges the directory (and the run's user) before the check.
  std::function<void(const ScratchDir&, ProcessOptions&)> arrange;
  // Expected from the check and from the conversion alike; 6 means that the output could not be
  // written.
  int status;
  std::string err;  // of both runs
  // Returns the reason to skip the case, or an empty string to run it. As a function it is asked
  // when the test runs, not when the table is built. The trailing underscore keeps it apart from
  // the C++20 keyword.
  std::function<std::string()> requires_ = [] { return std::string(); };
};

class DryRun : public ::testing::TestWithParam<DryRunCase> {};

// Lets a run under another account read its inputs but create nothing. The input files must exist
// already, since fs::permissions throws on a missing path; the test writes them before it calls
// arrange.
void as_other_user(const ScratchDir& dir, ProcessOptions& options) {
  for (const fs::path& path : {dir / "in.mod", dir / "list.ini"}) {
    fs::permissions(path, fs::perms::others_read, fs::perm_options::add);
  }
  // Read and search rights let the other user list the directory and open files in it by name.
  // Write is left out on purpose: its absence is what produces the "Permission denied" the cases
  // expect.
  fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  options.launcher = kAsOtherUser;
}

TEST_P(DryRun, CheckPredictsTheConversionAndWritesNothing) {
  const DryRunCase& c = GetParam();
  if (const std::string why = c.requires_(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir dir;
  dir.write("in.mod", kModule);
  dir.write("list.ini", remap("1=2\n"));
  ProcessOptions options;
  // Comes after the inputs are written, so that arrange can change their permissions, and before
  // the snapshot, so that files it creates count as already present.
  c.arrange(dir, options);
  const std::vector<std::string> before = dir.entries();
  // In several cases there is no out.mod yet. Comparing contents then says little, and it is the
  // directory listing that shows the check created nothing.
  const tools::Bytes earlier = read_file(dir / "out.mod");

  const ProcessResult check =
      run_vandrel(dir, {"--check", "in.mod", c.output, "list.ini"}, options);
  EXPECT_EQ(check.exit_code, c.status) << check.err;
  EXPECT_EQ(check.err, c.err);
  EXPECT_EQ(dir.entries(), before);
  EXPECT_EQ(read_file(dir / "out.mod"), earlier);
  const ProcessResult conversion = run_vandrel(dir, {"in.mod", c.output, "list.ini"}, options);
  EXPECT_EQ(conversion.exit_code, check.exit_code) << conversion.err;
  // Together with the comparison against c.err this ties both runs to the same warnings and the
  // same reason for failure, word for word.
  EXPECT_EQ(conversion.err, check.err);
  // On success the two outputs part after the remapping line: the conversion reports its write,
  // the check prints its report. On failure they must be identical, including the line that says
  // the write failed.
  if (c.status == 0) {
    EXPECT_EQ(conversion.out, kRemapped + kWriteDone);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // rest of the report is not compared here.
    EXPECT_EQ(check.out.rfind(kRemapped + "Check only, nothing written:\n", 0), 0u) << check.out;
  } else {
    EXPECT_EQ(check.out, kRemapped + kWriteFailed);
    EXPECT_EQ(conversion.out, check.out);
  }
}

// The list in this test is always remap("1=2\n"), so this warning comes first in every expected
// err, ahead of any reason for failure.
const std::string kDropWarning =
    "vandrel: warning: list.ini: channel 1 of the source is dropped; channel 2 is used twice\n";

// For cases that need no preparation. The arrange field is called unconditionally, and calling an
// empty std::function would throw.
void nothing(const ScratchDir&, ProcessOptions&) {}

// The failures differ by the step that is refused: creating a new file, opening an existing one,
// or making the temporary file beside it. The prefix Table can be used again because the fixture
// is part of the full name, giving Table/FirstUse and Table/DryRun.
INSTANTIATE_TEST_SUITE_P(
    Table, DryRun,
    ::testing::Values(
        DryRunCase{"a new file", "out.mod", nothing, 0, kDropWarning},
        DryRunCase{"an existing file", "out.mod",
                   [](const ScratchDir& dir, ProcessOptions&) {
                     // Old content makes a check that truncates or replaces the file visible,
                     // since the test compares the bytes before and after.
                     dir.write("out.mod", std::string("old"));
                   },
                   0, kDropWarning},
        DryRunCase{"a device", "/dev/null", nothing, 0, kDropWarning},
        DryRunCase{
            "a missing directory", "none/out.mod", nothing, 6,
            kDropWarning + "vandrel: cannot create 'none/out.mod': No such file or directory\n"},
        DryRunCase{
            "a directory", "sub",
            [](const ScratchDir& dir, ProcessOptions&) { fs::create_directory(dir / "sub"); }, 6,
            kDropWarning + "vandrel: cannot open 'sub' for writing: Is a directory\n"},
        DryRunCase{"a directory the user may not write", "out.mod", as_other_user, 6,
                   kDropWarning + "vandrel: cannot create 'out.mod': Permission denied\n",
                   why_no_other_user},
        DryRunCase{"a file the user may not write", "out.mod",
                   [](const ScratchDir& dir, ProcessOptions& options) {
                     dir.write("out.mod", std::string("old"));
                     // Adds no rights on out.mod itself, so the refusal expected here is for
                     // opening the file rather than for the directory.
                     as_other_user(dir, options);
                   },
                   6,
                   kDropWarning + "vandrel: cannot open 'out.mod' for writing: Permission denied\n",
                   why_no_other_user},
        DryRunCase{
            "a writable file in a directory the user may not write", "out.mod",
            [](const ScratchDir& dir, ProcessOptions& options) {
              dir.write("out.mod", std::string("old"));
              // With the file itself writable, opening it is no longer the obstacle. The run still
              // fails because a temporary file is made in the same directory, where the other user
              // may not write.
              fs::permissions(dir / "out.mod", fs::perms::others_write, fs::perm_options::add);
              as_other_user(dir, options);
            },
            6,
            kDropWarning +
                "vandrel: cannot make a temporary file beside 'out.mod': Permission denied\n",
            why_no_other_user}),
    [](const ::testing::TestParamInfo<DryRunCase>& info) {
      return description_test_name(info.param.what);
    });

// A plain test beside the parameterised ones: those are registered as Table/DryRun, so sharing the
// name does not make it use their fixture. With "-" as OUTPUT a check has no module to send, and
// standard output carries the usual report.
TEST(DryRun, StandardOutputAsOutputKeepsTheReportThere) {
  ScratchDir dir;
  dir.write("in.mod", kModule);
  dir.write("list.ini", kRatesOff + kChannelsOff);
  const ProcessResult run = run_vandrel(dir, {"--check", "in.mod", "-", "list.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            kConverted +
                "Check only, nothing written:\n - retuning: not asked for\n - remapping: not "
                "asked for\n - changed: 0 cells, 0 bytes\n");
  // The warning names the output as it was typed, so "-" appears where a file name would.
  EXPECT_EQ(run.err, "vandrel: warning: the list changed nothing: - is a copy of in.mod\n");
}

// OUTPUT and ORDERS swapped where ORDERS does not exist: the hint says so
// when OUTPUT holds an orders list or ORDERS is named like a module.
TEST(SwappedOperands, TheHintComesWhenTheListCannotBeOpened) {
  // The first two cases get the hint from the content of OUTPUT. In the third, notes.txt exists
  // but is no orders list, so the hint has to come from the name mod.song. The last has a missing
  // ORDERS named like a module too, but without an OUTPUT there is nothing it could be swapped
  // with, so no hint is expected.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string hint;  // "" for none
  } kCases[] = {
      {"a conversion", {"in.mod", "list.ini", "out.mod"}, "'list.ini' holds an orders list"},
      {"a check", {"--check", "in.mod", "list.ini", "out.mod"}, "'list.ini' holds an orders list"},
      {"ORDERS named like a module",
       {"in.mod", "notes.txt", "mod.song"},
       "'mod.song' is named like a module"},
      {"nothing swapped", {"in.mod", "out.mod", "missing.ini"}, ""},
      {"a check without OUTPUT", {"--check", "in.mod", "out.mod"}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("in.mod", kModule);
    dir.write("list.ini", kRatesOff + kChannelsOff);
    dir.write("notes.txt", std::string("notes\n"));
    const ProcessResult run = run_vandrel(dir, c.args);
    // Status 4 is a list that cannot be opened, as opposed to 5 for one that opens but is
    // rejected. The module is loaded before the list is looked for, hence the loaded lines in the
    // output.
    EXPECT_EQ(run.exit_code, 4);
    EXPECT_EQ(run.out, kLoadedRun + kOrdersOpenFailed);
    // ORDERS is the last operand in every case, with or without --check and OUTPUT.
    const std::string& orders = c.args.back();
    std::string err = "vandrel: cannot open conversion orders list '" + orders +
                      "' (looked up as '" + shown_path(dir.path()) + "/" + orders +
                      "'): No such file or directory\n";
    // The hint is a second line after the reason and never replaces it; an empty hint means the
    // reason stands alone.
    if (!c.hint.empty()) {
      err += "hint: are OUTPUT and ORDERS swapped? " + c.hint +
             "; the order is SOURCE OUTPUT ORDERS\n";
    }
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(read_file(dir / "in.mod"), kModule);
  }
}

// A list given by an absolute name is still looked up below the current
// directory; the hint names the relative path that reaches the file meant.
TEST(AbsoluteListName, HintGivesTheNameThatWorksFromHere) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so on Windows the code below is compiled but not run.
  GTEST_SKIP() << "its commands run under bash, with HOME set; on Windows the suite of "
                  "windows_files_test.cc gives a list by its full name";
#endif
  ScratchDir dir;
  // The list and the working directory sit in separate branches of the tree. From work/deep the
  // way to the list is two levels up and then down, which gives the '../../lists/x.ini' of the
  // hint.
  fs::create_directories(dir / "lists");
  fs::create_directories(dir / "work" / "deep");
  dir.write("work/deep/in.mod", kModule);
  dir.write("lists/x.ini", kRatesOff + kChannelsOff);
  const std::string absolute = (dir / "lists" / "x.ini").string();
  // Put in front of each command so that vandrel starts in work/deep; the relative cd relies on
  // the script starting in the scratch directory.
  const std::string lookup = "cd work/deep && ";
  struct Case {
    std::string command;
    std::string name;  // as the reason quotes it
  };
  // Both commands mean the same file. The single quotes stop the shell from expanding "~", so
  // vandrel receives it literally, and HOME is set to the scratch directory to make that name
  // point at lists/x.ini.
  for (const Case& c :
       {Case{"vandrel in.mod out.mod '" + absolute + "'", absolute},
        Case{"HOME='" + dir.path().string() + "' vandrel in.mod out.mod '~/lists/x.ini'",
             "~/lists/x.ini"}}) {
    SCOPED_TRACE(c.command);
    const ProcessResult run = run_vandrel_script(dir, lookup + c.command);
    EXPECT_EQ(run.exit_code, 4);
    EXPECT_EQ(run.out, kLoadedRun + kOrdersOpenFailed);
    // The name is appended to the current directory as it stands, even when it is absolute: the
    // first case expects a double slash where the two meet, the second a path containing "/~/".
    EXPECT_EQ(run.err,
              "vandrel: cannot open conversion orders list '" + c.name + "' (looked up as '" +
                  (dir / "work" / "deep").string() + "/" + c.name +
                  "'): No such file or directory\n"
                  "hint: lists are always looked up below the current directory; from here "
                  "that list is '../../lists/x.ini'\n");
  }
  // The name the hint gives works.
  const ProcessResult run =
      run_vandrel_script(dir, lookup + "vandrel in.mod out.mod ../../lists/x.ini");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The list switches both conversions off, so the output must equal the source byte for byte.
  // This also shows that the list was found and the output landed in the working directory.
  EXPECT_EQ(read_file(dir / "work" / "deep" / "out.mod"), kModule);
}

}  // namespace
}  // namespace vandrel::testing
