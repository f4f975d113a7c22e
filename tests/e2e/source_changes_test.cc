// A source rewritten in place at its size while a run reads it, as an
// editor saving over it would: the run gives status 0 only with the
// conversion of one version whole, the old or (rewritten before the first
// read) the new; otherwise it ends with status 3, saying that the file
// changed while it was read, and leaves the output as it was. strace stops
// the run at each step for the rewrite, then rewrites come at random
// moments of runs that strace slows down.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "environment_checks.h"
#include "random_grid.h"
#include "vandrel/vandrel.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSwapList = "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=2\n2=1\n";
const std::string kEarlier = "an earlier conversion";

// The 4 KiB of pattern data from byte 1084 and the last 8 bytes: what the
// rewrite changes, in the part the run converts and the part it copies.
constexpr std::size_t kGridAt = 1084;
constexpr std::size_t kGridBytes = 4096;
constexpr std::size_t kTailBytes = 8;

// Two versions of one module, of the same size, and their conversions by
// kSwapList, which differ in both rewritten parts.
struct Versions {
  tools::Bytes before, after;
  tools::Bytes before_converted, after_converted;
};

Versions two_versions() {
  std::mt19937 random(20270101);
  tools::ModuleBuilder builder;
  builder.song({0, 1, 2, 3, 4, 5, 6, 7});
  tools::Bytes data(64 * 1024);
  for (std::uint8_t& b : data) b = static_cast<std::uint8_t>(random());
  builder.sample(1, {"sample 1", data, 64, 0, 0, 0});
  tools::Bytes trailing(2 << 20);
  for (std::uint8_t& b : trailing) b = static_cast<std::uint8_t>(random());
  builder.trailing(trailing);
  Versions versions;
  versions.before = builder.build();
  fill_random_cells(random, std::span(versions.before).subspan(kGridAt, 8 * kGridBytes), 5);
  versions.after = versions.before;
  fill_random_cells(random, std::span(versions.after).subspan(kGridAt, kGridBytes), 5);
  for (std::size_t i = versions.after.size() - kTailBytes; i < versions.after.size(); ++i) {
    versions.after[i] = static_cast<std::uint8_t>(~versions.after[i]);
  }
  versions.before_converted = convert(versions.before, kSwapList, "list.ini").output;
  versions.after_converted = convert(versions.after, kSwapList, "list.ini").output;
  return versions;
}

// Rewrites the source in place from `versions.before` to `.after`: the
// pattern data, then the tail.
void rewrite(const fs::path& source, const Versions& versions) {
  const int fd = open(source.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::size_t tail_at = versions.after.size() - kTailBytes;
  EXPECT_EQ(pwrite(fd, versions.after.data() + kGridAt, kGridBytes, kGridAt),
            static_cast<ssize_t>(kGridBytes));
  EXPECT_EQ(pwrite(fd, versions.after.data() + tail_at, kTailBytes, static_cast<off_t>(tail_at)),
            static_cast<ssize_t>(kTailBytes));
  close(fd);
}

// A scratch directory with the old version as in.mod, the list, and an
// earlier out.mod.
struct SourceDir {
  ScratchDir dir;
  fs::path source = dir / "in.mod";
  explicit SourceDir(const Versions& versions) {
    dir.write("in.mod", versions.before);
    dir.write("list.ini", kSwapList);
    dir.write("out.mod", kEarlier);
  }
};

// Why strace cannot slow down or stop vandrel's own calls here, or "".
std::string why_no_tracing() {
  const std::string why = why_no_strace();
  return why.empty() ? why_emulated_calls_mix() : why;
}

// The vandrel process that runs in `dir` (under strace, its child).
pid_t vandrel_in(const fs::path& dir) {
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    if (fs::equivalent(entry.path() / "exe", VANDREL_BINARY, ec) &&
        fs::equivalent(entry.path() / "cwd", dir, ec)) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return 0;
}

bool log_holds(const fs::path& log, const std::string& line) {
  std::ifstream in(log);
  for (std::string text; std::getline(in, text);) {
    if (text == line) return true;
  }
  return false;
}

// Runs vandrel with `args` in the setup's directory under strace, which
// stops it with SIGSTOP after the call that `inject` names ("CALL:...:
// signal=SIGSTOP:when=N"; calls on the source alone when `on_source`);
// while it stands, the source is rewritten, then the run goes on. Sets
// *stopped to whether the run stopped there.
ProcessResult run_rewritten_at(const SourceDir& setup, const std::vector<std::string>& args,
                               const std::string& calls, const std::string& inject, bool on_source,
                               const Versions& versions, bool* stopped) {
  const ScratchDir logs;
  const fs::path log = logs / "trace.log";
  ProcessOptions options;
  options.launcher = {"strace", "-qq",
                      "-o",     log.string(),
                      "-e",     "trace=" + calls,
                      "-e",     "signal=SIGSTOP",
                      "-e",     "inject=" + inject};
  if (on_source) {
    options.launcher.push_back("-P");
    options.launcher.push_back(setup.source.string());
  }
  ProcessResult run;
  std::atomic<bool> ended = false;
  std::thread runner([&] {
    run = run_vandrel(setup.dir, args, options);
    ended = true;
  });
  *stopped = false;
  while (!ended && !*stopped) {
    *stopped = log_holds(log, "--- stopped by SIGSTOP ---");
    if (!*stopped) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (*stopped) {
    rewrite(setup.source, versions);
    pid_t pid = 0;
    while ((pid = vandrel_in(setup.dir.path())) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGCONT);
  }
  runner.join();
  return run;
}

// What a run gave: the conversion of the version before or after the
// rewrite, or status 3 for a file that changed while it was read.
enum class Gave { Before, After, Changed };

// Checks the run and the directory for `gave`; `output` is what the run
// wrote to (out.mod, or standard output for "-").
void expect_gave(Gave gave, const ProcessResult& run, const SourceDir& setup,
                 const Versions& versions, bool to_standard_output) {
  const tools::Bytes written = to_standard_output ? tools::Bytes(run.out.begin(), run.out.end())
                                                  : read_file(setup.dir / "out.mod");
  const std::string changed =
      "vandrel: '" + setup.source.string() + "' changed while it was read\n";
  switch (gave) {
    case Gave::Before:
    case Gave::After:
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_TRUE(written ==
                  (gave == Gave::Before ? versions.before_converted : versions.after_converted));
      break;
    case Gave::Changed:
      EXPECT_EQ(run.exit_code, 3) << run.err;
      ASSERT_GE(run.err.size(), changed.size());
      EXPECT_EQ(run.err.substr(run.err.size() - changed.size()), changed);
      EXPECT_TRUE(written == (to_standard_output ? tools::Bytes()
                                                 : tools::Bytes(kEarlier.begin(), kEarlier.end())));
      break;
  }
  EXPECT_EQ(setup.dir.entries(), (std::vector<std::string>{"in.mod", "list.ini", "out.mod"}));
}

// The rewrite at each step of a conversion: before the source is looked
// at, before each read, before the rest is copied (the copy_file_range
// refused, so that sendfile copies the new tail after the old pattern
// data were converted) and after the output is in place.
TEST(SourceChanges, RewriteAtEachStepGivesOneVersionOrStatus3) {
  if (const std::string why = why_no_tracing(); !why.empty()) GTEST_SKIP() << why;
  const Versions versions = two_versions();
  struct Step {
    const char* what;
    std::string calls;
    std::string stop;  // how the call is changed, before ":signal=SIGSTOP"
    bool on_source;
    const char* output;
    Gave gave;
  };
  const std::string renames = "rename,renameat,renameat2";
  const Step steps[] = {
      {"once opened, before it is looked at", "openat", "when=1", true, "out.mod", Gave::After},
      {"before the head is read", "pread64", "error=EINTR:when=1", true, "out.mod", Gave::Changed},
      {"before the pattern data are read", "pread64", "error=EINTR:when=2", true, "out.mod",
       Gave::Changed},
      {"before the rest is copied", "copy_file_range", "error=EXDEV:when=1", true, "out.mod",
       Gave::Changed},
      {"before the rest is read for standard output", "pread64", "error=EINTR:when=3", true, "-",
       Gave::Changed},
      {"once the output is in place", renames, "when=1", false, "out.mod", Gave::Before},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const SourceDir setup(versions);
    bool stopped = false;
    const ProcessResult run = run_rewritten_at(
        setup, {setup.source.string(), step.output, "list.ini"}, step.calls,
        step.calls + ":" + step.stop + ":signal=SIGSTOP", step.on_source, versions, &stopped);
    ASSERT_TRUE(stopped) << run.err;
    expect_gave(step.gave, run, setup, versions, step.output == std::string("-"));
    EXPECT_EQ(read_file(setup.source), versions.after);
  }
}

// A module read whole (--info reads it so, as a batch does each module):
// rewritten before the read, it is described as it is then; rewritten
// between the look and the read, the run ends with status 3.
TEST(SourceChanges, ModuleReadWholeIsOneVersionOrStatus3) {
  if (const std::string why = why_no_tracing(); !why.empty()) GTEST_SKIP() << why;
  const Versions versions = two_versions();
  const struct {
    const char* what;
    const char* calls;
    const char* inject;
    bool changed;  // status 3, else the version after described
  } steps[] = {
      {"once opened, before it is looked at", "openat", "openat:when=1:signal=SIGSTOP", false},
      {"before it is read", "read", "read:error=EINTR:when=1:signal=SIGSTOP", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const SourceDir setup(versions);
    const std::vector<std::string> args = {"--info", setup.source.string()};
    const std::string described_before = run_vandrel(setup.dir, args).out;
    bool stopped = false;
    const ProcessResult run =
        run_rewritten_at(setup, args, step.calls, step.inject, true, versions, &stopped);
    ASSERT_TRUE(stopped) << run.err;
    if (step.changed) {
      EXPECT_EQ(run.exit_code, 3) << run.err;
      EXPECT_EQ(run.out, setup.source.string() + "\nSystem error!\n\n");
      EXPECT_EQ(run.err, "vandrel: '" + setup.source.string() + "' changed while it was read\n");
    } else {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.out, run_vandrel(setup.dir, args).out);
      EXPECT_NE(run.out, described_before);
    }
  }
}

// Rewrites at random moments of 200 conversions, each slowed by strace at
// every read and copy of the source: never a mix of the two versions.
TEST(SourceChanges, RewriteAtRandomMomentsNeverMixesTwoVersions) {
  if (const std::string why = why_no_tracing(); !why.empty()) GTEST_SKIP() << why;
  const Versions versions = two_versions();
  const auto run_once = [&](const SourceDir& setup) {
    ProcessOptions options;
    options.launcher = {"strace", "-qq",
                        "-o",     "/dev/null",
                        "-P",     setup.source.string(),
                        "-e",     "trace=pread64,copy_file_range,sendfile",
                        "-e",     "inject=pread64,copy_file_range,sendfile:delay_enter=3000"};
    return run_vandrel(setup.dir, {setup.source.string(), "out.mod", "list.ini"}, options);
  };
  // The moments are spread over the time an untouched run takes, and a
  // little more.
  std::chrono::microseconds span{0};
  {
    const SourceDir setup(versions);
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult run = run_once(setup);
    span = std::chrono::duration_cast<std::chrono::microseconds>(
        (std::chrono::steady_clock::now() - start) * 5 / 4);
    expect_gave(Gave::Before, run, setup, versions, false);
  }
  std::mt19937 random(20270102);
  std::uniform_int_distribution<long> moment(0, static_cast<long>(span.count()));
  int gave[3] = {};
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const SourceDir setup(versions);
    ProcessResult run;
    std::thread runner([&] { run = run_once(setup); });
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    rewrite(setup.source, versions);
    runner.join();
    const tools::Bytes written = read_file(setup.dir / "out.mod");
    const Gave got = run.exit_code != 0                     ? Gave::Changed
                     : written == versions.before_converted ? Gave::Before
                                                            : Gave::After;
    expect_gave(got, run, setup, versions, false);
    ++gave[static_cast<int>(got)];
  }
  std::cout << "[ trials   ] " << gave[0] << " gave the old conversion, " << gave[1] << " the new, "
            << gave[2] << " status 3\n";
  // Else no rewrite met a run, and the trials showed nothing.
  EXPECT_GT(gave[static_cast<int>(Gave::Changed)], 0);
}

}  // namespace
}  // namespace vandrel::testing
