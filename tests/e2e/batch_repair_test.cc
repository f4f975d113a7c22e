// vandrel --batch --repair over a generated tree of damaged modules, a
// healthy one and a file that is no module: each target against the single
// repair of every module, byte for byte and receipt for receipt; the
// receipts of the report undoing each module back to its original; runs
// stopped by SIGINT and SIGKILL at moments drawn at random, then taken up
// again, repairing each module exactly once; the records that keep repairs
// and conversions apart; and the command lines it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <random>

#include "batch_runs.h"
#include "environment_checks.h"
#include "tree_snapshot.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using tools::Bytes;
using tools::ModuleBuilder;

Bytes square_wave(std::size_t length) {
  Bytes wave(length);
  for (std::size_t i = 0; i < length; ++i) wave[i] = i % 32 < 16 ? 0x40 : 0xC0;
  return wave;
}

// Four channels and `patterns` patterns, the song playing them in order,
// with notes of samples 1 and 2 (64 bytes each, looped whole) on C-2 and
// C-3; `long_sample` makes sample 2 2000 bytes long, without a loop.
ModuleBuilder plain(const std::string& title, int patterns = 1, bool long_sample = false) {
  ModuleBuilder module;
  std::vector<int> song;
  for (int p = 0; p < patterns; ++p) song.push_back(p);
  module.title(title).song(song);
  for (int p = 0; p < patterns; ++p) {
    for (int c = 0; c < 4; ++c) {
      module.cell(p, 0, c, {1 + c % 2, 428}).cell(p, 32, c, {0, 214});
    }
  }
  module.sample(1, {"one", square_wave(64), 48, 0, 0, 64});
  if (long_sample) {
    module.sample(2, {"long", square_wave(2000), 48});
  } else {
    module.sample(2, {"two", square_wave(64), 48, 0, 0, 64});
  }
  return module;
}

Bytes cut(Bytes bytes, std::size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

struct TreeModule {
  std::string path;  // below modules/
  Bytes bytes;
  int status = 0;  // a single repair's
};

// Every file a run takes, in the sorted order a batch keeps: by default,
// three are repaired (one of them twice over), one has nothing to repair,
// one has trailing data that only --also trailing_data removes, and one is
// no module.
const std::vector<TreeModule>& tree_modules() {
  static const std::vector<TreeModule> modules = [] {
    ModuleBuilder restart = plain("restart", 2);
    restart.restart(5);
    ModuleBuilder trailing = plain("trailing");
    trailing.trailing(Bytes(99, 0x33));
    ModuleBuilder twice = plain("twice", 2, true);
    twice.restart(5);
    return std::vector<TreeModule>{
        {"a/cut.mod", cut(plain("cut", 1, true).build(), 260)},
        {"a/healthy.mod", plain("healthy").build()},
        {"b/restart.mod", restart.build()},
        {"b/trailing.mod", trailing.build()},
        {"fake.mod", Bytes{'n', 'o', ' ', 'm', 'o', 'd', 'u', 'l', 'e', '\n'}, 7},
        {"mod.twice", cut(twice.build(), 100)},
    };
  }();
  return modules;
}

// What the single repair of a module gave.
struct SingleRepair {
  Bytes output;
  std::string receipt;  // without its line feed
  std::string err;      // its error stream
};

// A scratch directory holding modules/ (the tree) and each module's single
// repair by `kinds` (--only and --also with their lists).
class Tree {
 public:
  explicit Tree(std::vector<std::string> kinds = {}) : kinds_(std::move(kinds)) {
    for (const TreeModule& module : tree_modules()) {
      fs::create_directories((dir_ / ("modules/" + module.path)).parent_path());
      dir_.write("modules/" + module.path, module.bytes);
    }
    fs::create_directories(dir_ / "single");
    fs::create_directories(dir_ / "undo");
    for (const TreeModule& module : tree_modules()) {
      made_at_[module.path] = fs::last_write_time(dir_ / ("modules/" + module.path));
      std::vector<std::string> args = {"--repair", "--receipt", "single/receipt.json"};
      args.insert(args.end(), kinds_.begin(), kinds_.end());
      args.insert(args.end(), {"modules/" + module.path, "single/output.mod"});
      const ProcessResult run = run_vandrel(dir_, args);
      EXPECT_EQ(run.exit_code, module.status) << module.path << ": " << run.err;
      SingleRepair& single = singles_[module.path];
      single.err = run.err;
      if (run.exit_code != 0) continue;
      single.output = read_file(dir_ / "single/output.mod");
      const Bytes receipt = read_file(dir_ / "single/receipt.json");
      single.receipt.assign(receipt.begin(), receipt.end() - 1);
    }
  }

  const ScratchDir& dir() const { return dir_; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }
  const SingleRepair& single(const std::string& path) const { return singles_.at(path); }
  fs::file_time_type made_at(const std::string& path) const { return made_at_.at(path); }

  // Runs vandrel --batch --repair with the tree's kinds, `args` and
  // modules/ in the scratch directory, under `launcher` (strace) when given.
  ProcessResult batch(const std::vector<std::string>& args,
                      std::vector<std::string> launcher = {}) const {
    ProcessOptions options;
    options.launcher = std::move(launcher);
    std::vector<std::string> all = {"--batch", "--repair"};
    all.insert(all.end(), kinds_.begin(), kinds_.end());
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("modules");
    return run_vandrel(dir_, all, options);
  }

 private:
  std::vector<std::string> kinds_;
  ScratchDir dir_;
  std::map<std::string, SingleRepair> singles_;
  std::map<std::string, fs::file_time_type> made_at_;
};

bool changed_by_repair(const Tree& tree, const TreeModule& module) {
  return module.status == 0 && tree.single(module.path).output != module.bytes;
}

// Where the batch writes the module's result.
fs::path result_of(const Tree& tree, Target target, const std::string& path) {
  return tree / ((target == Target::OutputDir ? "out/" : "modules/") + path);
}

// The batch's error stream: each module's lines of its single repair, in
// the modules' order, each repair's line naming the module.
std::string expected_err(const Tree& tree) {
  std::string err;
  for (const TreeModule& module : tree_modules()) {
    const std::string& single = tree.single(module.path).err;
    for (std::size_t start = 0, end; (end = single.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::string line = single.substr(start, end - start + 1);
      if (line.starts_with("vandrel: repair: ") || line == "vandrel: nothing to repair\n") {
        line.insert(9, "modules/" + module.path + ": ");
      }
      err += line;
    }
  }
  return err;
}

// Every module the repair of its single run, written once; each refused
// one as it was; in place, every module with nothing changed left
// untouched and every backup its original; nothing left behind.
void expect_repaired_once(const Tree& tree, Target target) {
  for (const TreeModule& module : tree_modules()) {
    SCOPED_TRACE(module.path);
    const fs::path result = result_of(tree, target, module.path);
    if (target == Target::OutputDir) {
      EXPECT_EQ(read_file(tree / ("modules/" + module.path)), module.bytes);
      EXPECT_EQ(fs::exists(result), module.status == 0);
      if (module.status == 0) {
        EXPECT_EQ(read_file(result), tree.single(module.path).output);
      }
      continue;
    }
    const bool changed = changed_by_repair(tree, module);
    EXPECT_EQ(read_file(result), changed ? tree.single(module.path).output : module.bytes);
    if (!changed) {
      EXPECT_EQ(fs::last_write_time(result), tree.made_at(module.path)) << "touched";
    }
    if (target == Target::Backup) {
      const fs::path backup = tree / ("backup/" + module.path);
      EXPECT_EQ(fs::exists(backup), changed);
      if (changed) {
        EXPECT_EQ(read_file(backup), module.bytes);
      }
    }
  }
  EXPECT_EQ(leftover_temporaries(tree.dir().path()), std::vector<std::string>{});
}

// The receipt in the report's line, as written.
std::string receipt_text(const std::string& line) {
  const std::string member = ",\"receipt\":";
  const std::size_t at = line.find(member);
  if (at == std::string::npos || !line.ends_with("}")) return "";
  return line.substr(at + member.size(), line.size() - 1 - at - member.size());
}

// Each line of the report holds the single repair's receipt, as --repair
// --json prints it, where the module was repaired (null where refused),
// and that receipt undoes the module's result back to its original.
void expect_report_undoes(const Tree& tree, Target target, const std::string& report) {
  const Bytes bytes = read_file(tree / report);
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), tree_modules().size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TreeModule& module = tree_modules()[i];
    SCOPED_TRACE(module.path);
    const Json line = parse_report_line(lines[i]);
    EXPECT_EQ(line["path"], "modules/" + module.path);
    EXPECT_EQ(line["status"], module.status);
    if (module.status != 0) {
      EXPECT_EQ(line["result"], "refused");
      EXPECT_TRUE(line["receipt"].is_null());
      continue;
    }
    EXPECT_EQ(receipt_text(lines[i]), tree.single(module.path).receipt);
    tree.dir().write("undo/receipt.json", line["receipt"].dump());
    const ProcessResult undo =
        run_vandrel(tree.dir(), {"--undo", "undo/receipt.json",
                                 result_of(tree, target, module.path).string(), "undo/back.mod"});
    EXPECT_EQ(undo.exit_code, 0) << undo.err;
    EXPECT_EQ(read_file(tree / "undo/back.mod"), module.bytes);
  }
}

std::string target_text(Target target) {
  switch (target) {
    case Target::OutputDir:
      return "into 'out'";
    case Target::Backup:
    case Target::CopiedBackup:
      return "in place, originals in 'backup'";
    case Target::NoBackup:
      break;
  }
  return "in place, without backups";
}

class BatchRepairModes : public ::testing::TestWithParam<Target> {};

TEST_P(BatchRepairModes, EachModuleIsItsSingleRepairAndItsReceiptUndoesIt) {
  const Target target = GetParam();
  Tree tree;
  std::vector<std::string> args = target_args(target);
  args.insert(args.end(), {"--report", "report.jsonl"});
  const ProcessResult run = tree.batch(args);
  EXPECT_EQ(run.exit_code, 7) << run.err;
  EXPECT_EQ(run.out, "Batch: 6 modules by --repair, " + target_text(target) +
                         "\n - repaired: 3\n - unchanged: 2\n - with warnings: 0\n"
                         " - refused: 1\n - done before: 0\n"
                         "Refused, by status:\n"
                         " - 7 (Invalid ProTracker source file!): 1\n   modules/fake.mod\n");
  EXPECT_EQ(run.err, expected_err(tree));
  expect_repaired_once(tree, target);
  const std::vector<Json> lines = report_lines(tree / "report.jsonl");
  ASSERT_EQ(lines.size(), tree_modules().size());
  const char* results[] = {"repaired",  "nothing to repair", "repaired",
                           "unchanged", "refused",           "repaired"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["result"], results[i]) << tree_modules()[i].path;
  }
  expect_report_undoes(tree, target, "report.jsonl");

  // Again: what was written is done before, and nothing is touched; the
  // report keeps each receipt the journal kept.
  const auto before = snapshot(tree / "modules");
  const ProcessResult again = tree.batch(args);
  EXPECT_EQ(again.exit_code, 7) << again.err;
  // Into a folder, the copies of the modules that had nothing repaired
  // were written too; in place, those are looked at again.
  EXPECT_NE(again.out.find(target == Target::OutputDir ? " - unchanged: 0\n - with warnings: 0\n"
                                                         " - refused: 1\n - done before: 5\n"
                                                       : " - unchanged: 2\n - with warnings: 0\n"
                                                         " - refused: 1\n - done before: 3\n"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(snapshot(tree / "modules"), before);
  expect_repaired_once(tree, target);
  expect_report_undoes(tree, target, "report.jsonl");
}

// A dry run repairs every module in memory and writes nothing but the
// report, whose receipts are those a run would write.
TEST_P(BatchRepairModes, DryRunWritesNothingButTheReport) {
  const Target target = GetParam();
  Tree tree;
  const auto before = snapshot(tree.dir().path());
  std::vector<std::string> args = target_args(target);
  args.insert(args.end(), {"--dry-run", "--report", "report.jsonl"});
  const ProcessResult run = tree.batch(args);
  EXPECT_EQ(run.exit_code, 7) << run.err;
  EXPECT_TRUE(run.out.starts_with("Dry run, nothing written: 6 modules by --repair, " +
                                  target_text(target) + "\n - to repair: 3\n"))
      << run.out;
  auto after = snapshot(tree.dir().path());
  EXPECT_EQ(after.erase("report.jsonl"), 1u);
  EXPECT_EQ(after, before);
  const Bytes bytes = read_file(tree / "report.jsonl");
  const std::string text(bytes.begin(), bytes.end());
  for (const TreeModule& module : tree_modules()) {
    if (!changed_by_repair(tree, module)) continue;
    EXPECT_NE(text.find("\"result\":\"would repair\",\"status\":0,\"reason\":null,\"warnings\":[],"
                        "\"receipt\":" +
                        tree.single(module.path).receipt + "}\n"),
              std::string::npos)
        << module.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, BatchRepairModes,
                         ::testing::Values(Target::OutputDir, Target::Backup, Target::NoBackup),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return target_name(info.param);
                         });

// --only and --also choose the kinds as they do for a single repair.
TEST(BatchRepairKinds, OnlyAndAlsoRepairAsTheyRepairOneModule) {
  const struct {
    std::vector<std::string> kinds;
    std::string counts;
  } kCases[] = {
      {{"--also", "trailing_data"}, " - repaired: 4\n - unchanged: 1\n"},
      {{"--only", "restart_past_song_end"}, " - repaired: 2\n - unchanged: 3\n"},
      {{"--only", "truncated_sample_data,trailing_data", "--also", "trailing_data"},
       " - repaired: 3\n - unchanged: 2\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.kinds));
    Tree tree(c.kinds);
    const ProcessResult run = tree.batch({"--output-dir", "out", "--report", "report.jsonl"});
    EXPECT_EQ(run.exit_code, 7) << run.err;
    EXPECT_NE(run.out.find(c.counts), std::string::npos) << run.out;
    EXPECT_EQ(run.err, expected_err(tree));
    expect_repaired_once(tree, Target::OutputDir);
    expect_report_undoes(tree, Target::OutputDir, "report.jsonl");
  }
}

// A run stopped by `signal` at the `when`-th of the system calls `calls`.
struct Stop {
  Target target;
  int signal;
  const char* what;  // the calls, in words
  std::string calls;
  int when;
};

// Kills right after the first module's result took its place, at the
// write of its journal line that it is done, which a rerun must then find
// done with its receipt kept: after the journal's heading, the receipt,
// the line before the write, in place the backup's line and the record's,
// the temporary file's line and the module's data. Then stops at moments
// drawn at random (from a fixed seed, so that every run of the suite draws
// the same) among the calls that a first run with one job makes while it
// repairs the tree's modules: into a folder, a rename and a link for each
// of the five outputs; in place, for each of the three modules repaired, a
// rename, two links with a backup (its own and the new file's name), one
// without; at least three flushes of files or folders (fsync) and two of
// the journal's and the record's lines (fdatasync); and, in every target, at least eighteen writes
// before the summary.
std::vector<Stop> stops() {
  struct Calls {
    const char* what;
    std::string calls;
    int made;
  };
  const std::vector<Calls> into_folder = {
      {"rename", kRenames, 5}, {"link", "link,linkat", 5}, {"write", "write", 18}};
  const std::vector<Calls> in_place = {{"rename", kRenames, 3},
                                       {"link", "link,linkat", 3},
                                       {"flush", "fsync", 3},
                                       {"line_flush", "fdatasync", 2},
                                       {"write", "write", 18}};
  std::vector<Stop> stops = {
      {Target::OutputDir, SIGKILL, "done", "write", 6},
      {Target::Backup, SIGKILL, "done", "write", 8},
      {Target::NoBackup, SIGKILL, "done", "write", 7},
  };
  std::mt19937 random(20270102);
  for (const Target target : {Target::OutputDir, Target::Backup, Target::NoBackup}) {
    for (const int signal : {SIGINT, SIGKILL}) {
      const std::vector<Calls>& calls = target == Target::OutputDir ? into_folder : in_place;
      for (int draw = 0; draw < 2; ++draw) {
        const Calls& chosen =
            calls[std::uniform_int_distribution<std::size_t>(0, calls.size() - 1)(random)];
        stops.push_back({target, signal, chosen.what, chosen.calls,
                         std::uniform_int_distribution<int>(1, chosen.made)(random)});
      }
    }
  }
  return stops;
}

class BatchRepairStopped : public ::testing::TestWithParam<Stop> {};

TEST_P(BatchRepairStopped, TheRerunRepairsEveryModuleExactlyOnce) {
  const Stop& stop = GetParam();
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  Tree tree;
  std::vector<std::string> args = target_args(stop.target);
  args.insert(args.end(), {"--jobs", "1", "--report", "report.jsonl"});
  const ProcessResult stopped = tree.batch(args, pinned(stop.calls, stop.when, stop.signal));
  EXPECT_EQ(stopped.term_signal, stop.signal)
      << "exit code " << stopped.exit_code << ", " << stopped.err;
  // Whatever was written so far is a module's repair, and no original is
  // lost.
  for (const TreeModule& module : tree_modules()) {
    const Bytes now = read_file(tree / ("modules/" + module.path));
    EXPECT_TRUE(now == module.bytes || (module.status == 0 && stop.target != Target::OutputDir &&
                                        now == tree.single(module.path).output))
        << module.path;
  }
  const ProcessResult rerun = tree.batch(args);
  EXPECT_EQ(rerun.exit_code, 7) << rerun.err;
  EXPECT_EQ(rerun.err.find("changed after"), std::string::npos) << rerun.err;
  expect_repaired_once(tree, stop.target);
  expect_report_undoes(tree, stop.target, "report.jsonl");
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchRepairStopped, ::testing::ValuesIn(stops()),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                           const Stop& stop = info.param;
                           return target_name(stop.target) + "_" +
                                  (stop.signal == SIGINT ? "SIGINT" : "SIGKILL") + "_at_" +
                                  stop.what + "_" + std::to_string(stop.when) + "_" +
                                  std::to_string(info.index);
                         });

// What a run in place wrote is recorded by its list or by its repair's
// kinds: a conversion, or a repair of other kinds, never takes a repair's
// record (or a repair a conversion's) for its own, and only a repair of
// the same kinds finds its modules done before. Neither takes the other's
// journal.
TEST(BatchRepairRecords, RepairsAndConversionsNeverTakeEachOthersRuns) {
  const std::string list =
      "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n[CHCONV]\nactive=0\n";
  const std::vector<std::string> repair = {"--batch", "--repair", "--in-place", "--no-backup",
                                           "../modules"};
  const std::vector<std::string> convert = {"--batch", "../list.ini", "--in-place", "--no-backup",
                                            "../modules"};
  std::vector<std::string> repair_also = repair;
  repair_also.insert(repair_also.begin() + 2, {"--also", "trailing_data"});
  const struct {
    const char* what;
    std::vector<std::string> first, second;
    std::string counts;  // of the second run
  } kCases[] = {
      {"a repair after a conversion", convert, repair, " - repaired: 3\n"},
      {"a conversion after a repair", repair, convert, " - converted: 5\n"},
      {"a repair of other kinds after a repair", repair, repair_also, " - repaired: 1\n"},
      {"the same repair again", repair, repair, " - repaired: 0\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.dir().write("list.ini", list);
    fs::create_directories(tree / "one");
    fs::create_directories(tree / "two");
    const auto from = [&](const std::string& folder, const std::vector<std::string>& args) {
      ProcessOptions options;
      options.working_dir = tree / folder;
      options.wrapper = test_wrapper();
      keep_state_beside(tree.dir(), &options);
      return run_built(VANDREL_BINARY, args, options);
    };
    ASSERT_EQ(from("one", c.first).exit_code, 7);
    const auto after_first = snapshot(tree / "modules");
    const ProcessResult second = from("two", c.second);
    EXPECT_EQ(second.exit_code, 7) << second.err;
    EXPECT_NE(second.out.find(c.counts), std::string::npos) << second.out << second.err;
    const bool same = c.first == c.second;
    EXPECT_EQ(second.err.find("hold what an earlier run in place with the same kinds of repair "
                              "wrote") != std::string::npos,
              same)
        << second.err;
    EXPECT_EQ(snapshot(tree / "modules") == after_first, same);
  }
  // Into one folder, a repair does not take up a conversion's journal.
  Tree tree;
  tree.dir().write("list.ini", list);
  ASSERT_EQ(
      run_vandrel(tree.dir(), {"--batch", "list.ini", "--output-dir", "out", "modules"}).exit_code,
      7);
  const ProcessResult refused = tree.batch({"--output-dir", "out"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "vandrel: the journal 'out/.vandrel-journal' belongs to another run (a conversion, a "
            "repair of other kinds, or another target): finish that run with its own arguments, "
            "or see \"Starting over\" in vandrel(1)\n");
}

// What cannot be used together is refused before anything is touched, with
// the batch repair's usage and nothing on standard output (a batch's holds
// its summary alone).
TEST(BatchRepairCommandLine, RefusesWhatCannotBeUsedBeforeAnythingIsTouched) {
  // Refused with the usage of `synopsis`, and nothing on standard output
  // but for a mode other than a batch.
  const auto expect_refused = [](const std::vector<std::string>& args, const std::string& reason,
                                 const std::string& synopsis) {
    SCOPED_TRACE(reason);
    ScratchDir dir;
    dir.write("modules/a.mod", plain("a").build());
    const auto before = snapshot(dir.path());
    const ProcessResult run = run_vandrel(dir, args);
    EXPECT_EQ(run.exit_code, 1);
    const bool batch = synopsis == kBatchRepairSynopsis || synopsis == kBatchSynopsis;
    EXPECT_EQ(run.out, batch ? "" : kBanner + "Invalid parameter count!\n\n");
    EXPECT_EQ(run.err, "vandrel: " + reason + "\n" + usage_hint(synopsis));
    EXPECT_EQ(snapshot(dir.path()), before);
  };
  const struct {
    std::vector<std::string> args;  // after --batch --repair
    std::string reason;
  } kCases[] = {
      {{"modules"}, "--batch needs --output-dir DIR or --in-place"},
      {{"--in-place", "modules"},
       "--in-place needs --backup DIR, or --no-backup to repair without a copy"},
      {{"--output-dir", "out", "--in-place", "--no-backup", "modules"},
       "--output-dir and --in-place cannot be combined"},
      {{"--output-dir", "out"}, "--batch --repair needs at least one PATH (a module or a folder)"},
      {{"--output-dir", "out", "--receipt", "r.json", "modules"},
       "--receipt goes with --repair alone: a batch repair writes each module's receipt in its "
       "report (--report FILE)"},
      {{"--output-dir", "out", "--json", "modules"},
       "--json goes with --info, --check or --repair alone: a batch repair writes each module's "
       "receipt in its report (--report FILE)"},
      {{"--output-dir", "out", "--list-beside", "modules"},
       "--list-beside goes with --batch alone: a repair reads no orders list"},
      {{"--restore", "backup"},
       "--restore goes with --batch alone: vandrel --batch --restore BACKUP_DIR puts back the "
       "originals that a repair kept too"},
      {{"--output-dir", "out", "--health-only", "modules"}, "--health-only goes with --info"},
      {{"--output-dir", "out", "--only", "loops", "modules"},
       "'loops' is no kind of repair (the kinds: notes_on_empty_sample, "
       "sample_number_above_instruments, period_outside_amiga_range, restart_past_song_end, "
       "mods_grave, loop_past_end, off_table_notes, unplayed_patterns, duplicate_patterns, "
       "truncated_sample_data, trailing_data)"},
      {{"--output-dir", "out", "--also", "period_outside_amiga_range", "modules"},
       "period_outside_amiga_range is never repaired: no repair of it keeps the music"},
      {{"--output-dir", "out", "--jobs", "0", "modules"}, "--jobs takes a number from 1 to 1024"},
      {{"--output-dir", "out", "--again", "--again", "modules"}, "--again is given twice"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"--batch", "--repair"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expect_refused(args, c.reason, kBatchRepairSynopsis);
  }
  // A batch repair is a mode of its own, which no third mode joins, and a
  // conversion takes no kinds of repair.
  const struct {
    std::vector<std::string> args;
    std::string reason;
    std::string synopsis;
  } kOthers[] = {
      {{"--batch", "--repair", "--info", "modules"},
       "--batch --repair and --info cannot be combined",
       kInfoSynopsis},
      {{"--batch", "--repair", "--check", "modules/a.mod", "list.ini"},
       "--batch --repair and --check cannot be combined",
       kCheckSynopsis},
      {{"--batch", "list.ini", "--output-dir", "out", "--also", "trailing_data", "modules"},
       "--also goes with --repair",
       kBatchSynopsis},
  };
  for (const auto& c : kOthers) expect_refused(c.args, c.reason, c.synopsis);
}

}  // namespace
}  // namespace vandrel::testing
