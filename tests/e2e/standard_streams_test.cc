// Standard output as OUTPUT and standard input, pipes, FIFOs, terminals,
// devices and files under /proc as SOURCE, run through a shell as users run
// them. Whatever way the bytes travel, the result equals a conversion from
// file to file, and the module and the run's lines never share a stream.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cli/os/source_file.h"
#include "test_names.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;

// Both transforms change bytes, and the trailing bytes hold every value,
// line ends and control codes among them.
tools::Bytes song() {
  tools::Bytes trailing;
  for (int i = 0; i < 4096; ++i) trailing.push_back(static_cast<std::uint8_t>(i * 31));
  return ModuleBuilder()
      .song({0, 1})
      .cell(0, 0, 0, {1, 428})
      .cell(0, 1, 1, {2, 214})
      .cell(1, 5, 2, {1, 856})
      .trailing(trailing)
      .build();
}

const std::string kList =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n"
    "[CHCONV]\nactive=1\n1=2\n2=1\n";

// A scratch directory with the source and the list, and what a conversion
// from file to file prints and writes for them.
struct Reference {
  ScratchDir dir;
  ProcessResult run;
  tools::Bytes converted;

  Reference() {
    dir.write("in.mod", song());
    dir.write("list.ini", kList);
    run = run_vandrel(dir, {"in.mod", "reference.mod", "list.ini"});
    converted = read_file(dir / "reference.mod");
  }
};

// What result.mod must hold after a case.
enum class Result { Absent, Converted, AfterHead, Empty };

struct StreamCase {
  const char* what;
  std::string script;  // "vandrel" is the built binary
  int status;
  Result result;
  // Exact texts; "{run}" is what the file-to-file conversion printed, and
  // "{dir}" the scratch directory.
  std::string out;
  std::string err;
};

std::string expanded(std::string text, const Reference& reference) {
  for (const auto& [token, value] :
       {std::pair<std::string, std::string>{"{run}", reference.run.out},
        {"{dir}", reference.dir.path().string()}}) {
    for (std::size_t at; (at = text.find(token)) != std::string::npos;)
      text.replace(at, token.size(), value);
  }
  return text;
}

class StandardStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StandardStreams, ResultEqualsAFileConversion) {
  const StreamCase& c = GetParam();
  const Reference reference;
  ASSERT_EQ(reference.run.exit_code, 0) << reference.run.err;
  ASSERT_EQ(reference.converted.size(), song().size());
  ASSERT_NE(reference.converted, song());
  const ProcessResult run = run_vandrel_script(reference.dir, c.script);
  EXPECT_EQ(run.exit_code, c.status) << run.err;
  EXPECT_EQ(run.out, expanded(c.out, reference));
  EXPECT_EQ(run.err, expanded(c.err, reference));
  const std::filesystem::path result = reference.dir / "result.mod";
  tools::Bytes head = {'h', 'e', 'a', 'd'};
  switch (c.result) {
    case Result::Absent:
      EXPECT_FALSE(std::filesystem::exists(result));
      break;
    case Result::Converted:
      EXPECT_EQ(read_file(result), reference.converted);
      break;
    case Result::AfterHead:
      head.insert(head.end(), reference.converted.begin(), reference.converted.end());
      EXPECT_EQ(read_file(result), head);
      break;
    case Result::Empty:
      EXPECT_TRUE(std::filesystem::exists(result));
      EXPECT_EQ(read_file(result), tools::Bytes());
      break;
  }
  EXPECT_EQ(read_file(reference.dir / "in.mod"), song());
}

const std::string kLoadedLines = kBanner + kLoaded + summary(4, "M.K.", 2);

INSTANTIATE_TEST_SUITE_P(
    Table, StandardStreams,
    ::testing::Values(
        // OUTPUT is standard output: the module alone there, the lines on
        // the error stream.
        StreamCase{"dash as OUTPUT through a pipe", "vandrel in.mod - list.ini | cat > result.mod",
                   0, Result::Converted, "", "{run}"},
        // --quiet, -q: the lines are as much talk there as the warnings.
        StreamCase{"/dev/stdout as OUTPUT through a pipe, quiet",
                   "vandrel --quiet in.mod /dev/stdout list.ini | cat > result.mod", 0,
                   Result::Converted, "", ""},
        StreamCase{"dash as OUTPUT through a pipe, -q after the operands",
                   "vandrel in.mod - list.ini -q | cat > result.mod", 0, Result::Converted, "", ""},
        StreamCase{"/dev/stdout as OUTPUT onto a file",
                   "vandrel in.mod /dev/stdout list.ini > result.mod", 0, Result::Converted, "",
                   "{run}"},
        StreamCase{"the file standard output is on, by its name",
                   "vandrel in.mod result.mod list.ini > result.mod", 0, Result::Converted, "",
                   "{run}"},
        StreamCase{"dash as OUTPUT appends after >>",
                   "printf head > result.mod && vandrel in.mod - list.ini >> result.mod", 0,
                   Result::AfterHead, "", "{run}"},
        StreamCase{"a failed run puts nothing on standard output",
                   "vandrel in.mod - none.ini > result.mod", 4, Result::Empty, "",
                   kLoadedLines + kOrdersOpenFailed +
                       "vandrel: cannot open conversion orders list 'none.ini' (looked up as "
                       "'{dir}/none.ini'): No such file or directory\n"},
        // SOURCE is standard input, a pipe or a FIFO: read to its end.
        StreamCase{"dash as SOURCE from a pipe", "cat in.mod | vandrel - result.mod list.ini", 0,
                   Result::Converted, "{run}", ""},
        StreamCase{"/dev/stdin as SOURCE from a pipe",
                   "cat in.mod | vandrel /dev/stdin result.mod list.ini", 0, Result::Converted,
                   "{run}", ""},
        StreamCase{"dash as SOURCE from a file", "vandrel - result.mod list.ini < in.mod", 0,
                   Result::Converted, "{run}", ""},
        // The shell waits for the writer to open the FIFO (its own reading
        // end, left unread, keeps what the writer wrote), so that the run
        // never opens it before the writer has.
        StreamCase{"a FIFO with a writer",
                   "mkfifo f.mod && { cat in.mod > f.mod & } && exec 3< f.mod && "
                   "vandrel f.mod result.mod list.ini 3<&-",
                   0, Result::Converted, "{run}", ""},
        StreamCase{"a filter", "vandrel - - list.ini < in.mod > result.mod", 0, Result::Converted,
                   "", "{run}"},
        StreamCase{"a filter between pipes", "cat in.mod | vandrel - - list.ini | cat > result.mod",
                   0, Result::Converted, "", "{run}"},
        StreamCase{
            "a stream over 64 MiB",
            "head -c " + std::to_string(kStreamLimit + 1) +
                " /dev/zero | vandrel - result.mod list.ini",
            3, Result::Absent, kBanner + "System error!\n\n",
            "vandrel: '-' holds more than 67108864 bytes (64 MiB), the most read from a file "
            "that cannot seek\n"},
        // A device, and a file that reports a size of 0 (as those under
        // /proc do), are read to their end as a pipe is, up to the limit.
        StreamCase{"/dev/zero as SOURCE", "vandrel /dev/zero result.mod list.ini", 3,
                   Result::Absent, kBanner + "System error!\n\n",
                   "vandrel: '/dev/zero' holds more than 67108864 bytes (64 MiB), the most read "
                   "from a file that cannot seek\n"},
        StreamCase{"/dev/urandom as SOURCE", "vandrel /dev/urandom result.mod list.ini", 3,
                   Result::Absent, kBanner + "System error!\n\n",
                   "vandrel: '/dev/urandom' holds more than 67108864 bytes (64 MiB), the most "
                   "read from a file that cannot seek\n"},
        StreamCase{"a file under /proc as SOURCE",
                   "vandrel /proc/sys/kernel/ostype result.mod list.ini", 7, Result::Absent,
                   kBanner + kLoaded + kSourceInvalid,
                   "vandrel: /proc/sys/kernel/ostype: shorter than a module header: 6 bytes of "
                   "1084\n"},
        // The module, then zeros after it up to the limit.
        StreamCase{"a stream of exactly 64 MiB is read whole",
                   "{ cat in.mod && head -c $((" + std::to_string(kStreamLimit) +
                       " - $(wc -c < in.mod))) /dev/zero; } | vandrel - - list.ini | wc -c",
                   0, Result::Absent, std::to_string(kStreamLimit) + "\n",
                   kLoadedLines + kOrdersLoaded + "Converting periods ... done\n" +
                       "Channel swap ... done\n" + kWriteDone}),
    [](const ::testing::TestParamInfo<StreamCase>& info) {
      return description_test_name(info.param.what);
    });

// A pseudo-terminal: the side a program reads and writes as its terminal,
// and the other, where typing goes in and the screen comes out.
struct Terminal {
  int screen = -1;
  int device = -1;
  std::string name;

  Terminal() {
    screen = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (screen < 0 || grantpt(screen) != 0 || unlockpt(screen) != 0) return;
    name = ptsname(screen);
    // Held open, so that what is typed stays queued for the run.
    device = open(name.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Terminal() {
    if (device >= 0) close(device);
    if (screen >= 0) close(screen);
  }
  bool ready() const { return device >= 0; }
  // What reached the screen so far, without the carriage return that the
  // terminal puts before each line feed.
  std::string shown() const {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(screen, buffer, sizeof buffer)) > 0;) {
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] != '\r') text.push_back(buffer[i]);
      }
    }
    return text;
  }
};

// Typed at a terminal, the source ends where Ctrl-D is typed at the start
// of a line.
TEST(StandardStreams, TerminalSourceEndsAtControlD) {
  const Terminal terminal;
  ASSERT_TRUE(terminal.ready());
  const std::string typed = "M.K.\n\x04";
  ASSERT_EQ(write(terminal.screen, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ScratchDir dir;
  dir.write("list.ini", kNoConversionList);
  ProcessOptions options;
  options.launcher = {"timeout", "20"};
  const ProcessResult run = run_vandrel(dir, {terminal.name, "out.mod", "list.ini"}, options);
  EXPECT_EQ(run.exit_code, 7) << run.err;
  EXPECT_EQ(run.out, kBanner + kLoaded + kSourceInvalid);
  EXPECT_EQ(run.err,
            "vandrel: " + terminal.name + ": shorter than a module header: 5 bytes of 1084\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.mod"));
}

// A terminal as SOURCE "-": one line says that the module is read from
// it and how to end it, so that the run does not look stuck; a pipe gets
// none (the other cases here).
TEST(StandardStreams, TerminalAsDashSourceSaysHowToEndIt) {
  for (const std::string& command :
       {std::string("vandrel - out.mod list.ini"), std::string("vandrel --check - list.ini")}) {
    SCOPED_TRACE(command);
    const Terminal terminal;
    ASSERT_TRUE(terminal.ready());
    const std::string typed = "M.K.\n\x04";
    ASSERT_EQ(write(terminal.screen, typed.data(), typed.size()),
              static_cast<ssize_t>(typed.size()));
    ScratchDir dir;
    dir.write("list.ini", kNoConversionList);
    ProcessOptions options;
    options.launcher = {"timeout", "20"};
    const ProcessResult run = run_vandrel_script(dir, command + " < " + terminal.name, options);
    EXPECT_EQ(run.exit_code, 7) << run.err;
    EXPECT_EQ(run.err,
              "vandrel: reading the module from standard input (end with Ctrl-D)\n"
              "vandrel: -: shorter than a module header: 5 bytes of 1084\n");
  }
}

// A module is never written to a terminal: its bytes would reach it as
// control codes. The check says so beforehand.
TEST(StandardStreams, TerminalAsStandardOutputIsRefused) {
  const Reference reference;
  const Terminal terminal;
  ASSERT_TRUE(terminal.ready());
  const std::string refusal =
      "vandrel: standard output is a terminal: not writing a module there "
      "(redirect it to a file or a pipe)\n";
  for (const std::string& output : {std::string("-"), std::string("/dev/stdout"), terminal.name}) {
    SCOPED_TRACE(output);
    const ProcessResult run = run_vandrel_script(
        reference.dir, "vandrel in.mod " + output + " list.ini > " + terminal.name);
    EXPECT_EQ(run.exit_code, 6);
    const std::string lines =
        reference.run.out.substr(0, reference.run.out.size() - kWriteDone.size());
    EXPECT_EQ(run.err, lines + kWriteFailed + refusal);
    const ProcessResult check = run_vandrel_script(
        reference.dir, "vandrel --check in.mod " + output + " list.ini 2>&1 > " + terminal.name);
    EXPECT_EQ(check.exit_code, 6);
    EXPECT_EQ(check.out, refusal);
    EXPECT_EQ(terminal.shown(), lines + kWriteFailed);
  }
}

// In a current directory whose path is longer than the system takes in a
// name (PATH_MAX), the list is still found below it, as the batch finds its
// modules there: the conversion is that of a short path.
TEST(LongCurrentDirectory, TheListIsFoundBelowIt) {
  const Reference reference;
  ASSERT_EQ(reference.run.exit_code, 0) << reference.run.err;
  // 40 folders of 120 letters below the scratch folder, over 4,800 bytes;
  // the shell goes down one at a time and writes the files there from the
  // scratch folder's own path, "/list.ini" being the same list.
  const ProcessResult run = run_vandrel_script(
      reference.dir,
      "top=$PWD\n"
      "for i in $(seq 40); do d=$(printf 'd%.0s' $(seq 120)); mkdir $d && cd $d || exit 99; done\n"
      "[ ${#PWD} -gt 4096 ] || exit 98\n"
      "cat \"$top/in.mod\" > in.mod && cat \"$top/list.ini\" > list.ini || exit 97\n"
      "vandrel in.mod out.mod list.ini && vandrel in.mod out2.mod /list.ini && "
      "cat out.mod > \"$top/result.mod\" && cmp -s out.mod out2.mod");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, reference.run.out + reference.run.out);
  EXPECT_EQ(read_file(reference.dir / "result.mod"), reference.converted);
}

}  // namespace
}  // namespace vandrel::testing
