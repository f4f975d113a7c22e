// vandrel --batch over a generated tree with the names and faults real
// collections have: the same name in two folders, upper-case names, the
// Amiga's mod.NAME, spaces, UTF-8 and Latin-1 names, a broken module, a
// file named .mod that is no module, a read-only module, an unreadable
// folder and links that loop. Each mode is checked against the single-file
// conversion of every module, byte for byte; runs are stopped by signals
// pinned at system calls, then taken up again.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "environment_checks.h"
#include "test_names.h"
#include "tree_snapshot.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using tools::ModuleBuilder;

// Retunes sample 1 an octave up: converting a module twice gives other
// bytes than converting it once, so a second conversion would show.
const std::string kList =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n[CHCONV]\nactive=0\n";

// A module whose title tells it from the others; `low` adds a note that
// retuning clamps.
tools::Bytes song(const std::string& title, int channels = 4, bool low = false) {
  ModuleBuilder module;
  module.title(title).song({0, 1});
  if (channels != 4) module.tag(std::to_string(channels) + "CHN").channels(channels);
  module.cell(0, 0, 0, {1, 428}).cell(0, 1, 1, {2, 214}).cell(1, 5, channels - 1, {0, 320});
  if (low) module.cell(1, 9, 2, {1, 100});
  module.sample(1, {"lead", tools::Bytes(64, 3), 64, 0, 0, 0});
  return module.build();
}

struct TreeModule {
  std::string path;  // below modules/
  tools::Bytes bytes;
  // What a run makes of it: 0 for a conversion, else the status.
  int out_dir_status = 0;
  int in_place_status = 0;
};

const std::string kLatin = "latin\xE9.mod";
const std::string kUtf8 =
    "\xC3\xBCn\xC3\xAF/m\xC3\xB3"
    "dule.mod";

// Every file a run takes, in the sorted order a batch keeps.
const std::vector<TreeModule>& tree_modules() {
  static const std::vector<TreeModule> modules = {
      {"LOUD/TUNE.MOD", song("loud", 4, true)},
      {"a/song.mod", song("a")},
      {"amiga/mod.intro", song("amiga", 8)},
      {"b/song.mod", song("b")},
      {"broken.mod", tools::Bytes(600, 0), 7, 7},
      {"fake.mod", tools::Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', '\n'}, 7, 7},
      {kLatin, song("latin")},
      {"locked", {}, 2, 2},  // a folder that cannot be read
      {"readonly.mod", song("readonly"), 0, 6},
      {"with space/my song.mod", song("space", 6)},
      {kUtf8, song("utf8")},
  };
  return modules;
}

enum class Target {
  OutputDir,
  Backup,        // the backup folder beside the modules: backups are links
  CopiedBackup,  // on another file system: backups are copies
  NoBackup,
};

// The arguments that choose `target`, with `backup` as the backup folder.
std::vector<std::string> target_args(Target target, const std::string& backup = "backup") {
  switch (target) {
    case Target::OutputDir:
      return {"--output-dir", "out"};
    case Target::Backup:
    case Target::CopiedBackup:
      return {"--in-place", "--backup", backup};
    case Target::NoBackup:
      break;
  }
  return {"--in-place", "--no-backup"};
}

// Where a folder on another file system than the scratch directories' can
// be made, for backups that cannot be links; "" when there is none.
std::string other_file_system() {
  struct stat scratch;
  struct stat shared;
  if (stat(fs::temp_directory_path().c_str(), &scratch) != 0 || stat("/dev/shm", &shared) != 0 ||
      !S_ISDIR(shared.st_mode) || shared.st_dev == scratch.st_dev ||
      access("/dev/shm", W_OK) != 0) {
    return "";
  }
  return "/dev/shm";
}

// The root runs the batch as another user, for whom the read-only module
// and the locked folder are what they are for everyone else.
std::string why_no_unprivileged_runs() {
  if (geteuid() != 0) return "";
  return why_no_other_user();
}

// A scratch directory holding modules/ (the tree), originals/ (a copy),
// expected/ (each module converted on its own) and list.ini, all given to
// the user the runs are made as.
class Tree {
 public:
  Tree() {
    for (const TreeModule& module : tree_modules()) {
      if (module.bytes.empty()) continue;
      for (const char* top : {"modules/", "originals/"}) write(top + module.path, module.bytes);
    }
    for (const TreeModule& module : tree_modules()) {
      if (!module.bytes.empty())
        made_at_[module.path] = fs::last_write_time(dir_ / ("modules/" + module.path));
    }
    write("modules/locked/hidden.mod", song("hidden"));
    write("modules/notes.txt", std::string("not taken: no module name\n"));
    fs::permissions(dir_ / "modules/readonly.mod", fs::perms::owner_read | fs::perms::group_read,
                    fs::perm_options::replace);
    fs::create_symlink(".", dir_ / "modules/loop");
    fs::create_symlink("self.mod", dir_ / "modules/self.mod");
    dir_.write("list.ini", kList);
    for (const TreeModule& module : tree_modules()) {
      if (module.out_dir_status != 0) continue;
      fs::create_directories((dir_ / ("expected/" + module.path)).parent_path());
      const ProcessResult single =
          run_vandrel(dir_, {"originals/" + module.path, "expected/" + module.path, "list.ini"});
      EXPECT_EQ(single.exit_code, 0) << module.path << ": " << single.err;
    }
    if (geteuid() == 0) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_.path())) {
        EXPECT_EQ(lchown(entry.path().c_str(), kOtherUser, kOtherUser), 0) << entry.path();
      }
      EXPECT_EQ(lchown(dir_.path().c_str(), kOtherUser, kOtherUser), 0);
      options_.launcher = kAsOtherUser;
    }
    fs::permissions(dir_ / "modules/locked", fs::perms::none, fs::perm_options::replace);
    if (const std::string root = other_file_system(); !root.empty()) {
      std::string name = root + "/vandrel-batch-XXXXXX";
      if (mkdtemp(name.data()) != nullptr) {
        elsewhere_ = name;
        if (geteuid() == 0) {
          EXPECT_EQ(lchown(name.c_str(), kOtherUser, kOtherUser), 0);
        }
      }
    }
  }
  ~Tree() {
    fs::permissions(dir_ / "modules/locked", fs::perms::owner_all);
    if (!elsewhere_.empty()) fs::remove_all(elsewhere_);
  }

  // The backup folder of `target`, as the run is given it.
  std::string backup_folder(Target target) const {
    return target == Target::CopiedBackup ? elsewhere_ + "/backup" : "backup";
  }
  std::vector<std::string> args(Target target) const {
    return target_args(target, backup_folder(target));
  }
  // Why `target` cannot be tried here, or "".
  std::string why_not(Target target) const {
    if (target == Target::CopiedBackup && elsewhere_.empty()) {
      return "no folder on another file system (/dev/shm) for backups that are copies";
    }
    return "";
  }

  const ScratchDir& dir() const { return dir_; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }

  // Runs vandrel --batch list.ini with `args` in the scratch directory,
  // under `launcher` (strace) when given.
  ProcessResult batch(const std::vector<std::string>& args,
                      std::vector<std::string> launcher = {}) const {
    ProcessOptions options = options_;
    launcher.insert(launcher.end(), options.launcher.begin(), options.launcher.end());
    options.launcher = launcher;
    std::vector<std::string> all = {"--batch", "list.ini"};
    all.insert(all.end(), args.begin(), args.end());
    return run_vandrel(dir_, all, options);
  }

  // The modification time of the module at `path` below modules/, as made.
  fs::file_time_type made_at(const std::string& path) const { return made_at_.at(path); }
  tools::Bytes expected(const std::string& path) const {
    return read_file(dir_ / ("expected/" + path));
  }

 private:
  void write(const std::string& name, const tools::Bytes& bytes) const {
    fs::create_directories((dir_ / name).parent_path());
    dir_.write(name, bytes);
  }
  void write(const std::string& name, const std::string& text) const {
    write(name, tools::Bytes(text.begin(), text.end()));
  }

  ScratchDir dir_;
  ProcessOptions options_;
  std::string elsewhere_;  // a folder on another file system, or ""
  std::map<std::string, fs::file_time_type> made_at_;
};

// The temporary files of the safe write left anywhere below `root`.
std::vector<std::string> leftover_temporaries(const fs::path& root) {
  std::vector<std::string> found;
  const std::regex pattern("\\.vandrel-[A-Za-z0-9]{6}");
  for (const auto& [path, state] : snapshot(root)) {
    if (std::regex_match(fs::path(path).filename().string(), pattern)) found.push_back(path);
  }
  return found;
}

// A report line with its surrogate escapes made %XX, for a parser that
// takes no lone surrogates.
Json parse_report_line(std::string line) {
  for (std::size_t at; (at = line.find("\\udc")) != std::string::npos;) line.replace(at, 4, "%");
  return Json::parse(line);
}

std::vector<Json> report_lines(const fs::path& path) {
  const tools::Bytes bytes = read_file(path);
  const std::string text(bytes.begin(), bytes.end());
  std::vector<Json> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(parse_report_line(text.substr(start, end - start)));
  }
  return lines;
}

// The path as a report line shows it once parse_report_line has run.
std::string reported(const std::string& path) {
  return path == "modules/" + kLatin ? "modules/latin%e9.mod" : path;
}

int status_of(const TreeModule& module, Target target) {
  return target == Target::OutputDir ? module.out_dir_status : module.in_place_status;
}

// Every module converted exactly once, as its single conversion; every
// refused one as it was; every backup its original; nothing left behind.
void expect_converted_once(const Tree& tree, Target target) {
  for (const TreeModule& module : tree_modules()) {
    if (module.bytes.empty()) continue;
    SCOPED_TRACE(module.path);
    const bool converted = status_of(module, target) == 0;
    const tools::Bytes in_tree = read_file(tree / ("modules/" + module.path));
    if (target == Target::OutputDir) {
      EXPECT_EQ(in_tree, module.bytes);
      EXPECT_EQ(fs::exists(tree / ("out/" + module.path)), converted);
      if (converted) {
        EXPECT_EQ(read_file(tree / ("out/" + module.path)), tree.expected(module.path));
      }
      continue;
    }
    EXPECT_EQ(in_tree, converted ? tree.expected(module.path) : module.bytes);
    if (target == Target::Backup || target == Target::CopiedBackup) {
      const fs::path backup = fs::absolute(tree / tree.backup_folder(target)) / module.path;
      if (converted) {
        EXPECT_TRUE(fs::exists(backup));
      }
      if (fs::exists(backup)) {
        EXPECT_EQ(read_file(backup), module.bytes);
        // Its modification time is the original's, to the nanosecond.
        EXPECT_EQ(fs::last_write_time(backup), tree.made_at(module.path));
      }
    }
  }
  EXPECT_EQ(leftover_temporaries(tree.dir().path()), std::vector<std::string>{});
  if (target == Target::CopiedBackup) {
    EXPECT_EQ(leftover_temporaries(tree.backup_folder(target)), std::vector<std::string>{});
  }
}

std::string target_name(Target target) {
  switch (target) {
    case Target::OutputDir:
      return "OutputDir";
    case Target::Backup:
      return "InPlaceWithBackup";
    case Target::CopiedBackup:
      return "InPlaceWithBackupElsewhere";
    case Target::NoBackup:
      break;
  }
  return "InPlaceWithoutBackup";
}

class BatchModes : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    if (const std::string why = why_no_unprivileged_runs(); !why.empty()) GTEST_SKIP() << why;
  }
};

TEST_P(BatchModes, EveryOutputIsTheSingleConversionAndARerunChangesNothing) {
  const Target target = GetParam();
  Tree tree;
  if (const std::string why = tree.why_not(target); !why.empty()) GTEST_SKIP() << why;
  std::vector<std::string> args = tree.args(target);
  args.insert(args.end(), {"--report", "report.jsonl", "modules"});
  const ProcessResult run = tree.batch(args);
  // The first failure in the sorted order.
  EXPECT_EQ(run.exit_code, 7) << run.err;
  expect_converted_once(tree, target);
  if (target == Target::OutputDir) {
    EXPECT_EQ(
        run.out,
        "Batch: 11 modules by 'list.ini', into 'out'\n"
        " - converted: 8\n - unchanged: 0\n - with clamped notes: 1\n - with warnings: 1\n"
        " - refused: 3\n - done before: 0\n"
        "Refused, by status:\n"
        " - 2 (Can't open ProTracker source file!): 1\n   modules/locked\n"
        " - 7 (Invalid ProTracker source file!): 2\n   modules/broken.mod\n   modules/fake.mod\n");
  }
  EXPECT_NE(run.err.find(
                "vandrel: warning: modules/LOUD/TUNE.MOD: sample 1: 1 note raised to min_per 54"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(
                "vandrel: modules/broken.mod: shorter than a module header: 600 bytes of 1084\n"),
            std::string::npos);
  EXPECT_NE(run.err.find("vandrel: cannot read the folder 'modules/locked': Permission denied\n"),
            std::string::npos);

  const std::vector<Json> lines = report_lines(tree / "report.jsonl");
  ASSERT_EQ(lines.size(), tree_modules().size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TreeModule& module = tree_modules()[i];
    SCOPED_TRACE(module.path);
    EXPECT_EQ(lines[i]["path"], reported("modules/" + module.path));
    const int status = status_of(module, target);
    EXPECT_EQ(lines[i]["status"], status);
    EXPECT_EQ(lines[i]["result"], status == 0 ? "converted" : "refused");
    EXPECT_EQ(lines[i]["reason"].is_null(), status == 0);
    // The figures are there wherever the conversion ran, its write refused too.
    EXPECT_EQ(lines[i]["cells_changed"].is_null(), status != 0 && status != 6);
    if (status == 0) {
      EXPECT_EQ(lines[i]["retune"][0]["sample"], 1);
      EXPECT_GT(lines[i]["bytes_changed"], 0);
    }
  }
  EXPECT_EQ(lines[0]["retune"][0]["clamped_low"], 1);
  EXPECT_EQ(lines[0]["warnings"].size(), 1u);

  // Again: every converted module is done before; nothing is touched.
  const auto before = snapshot(tree.dir().path());
  const ProcessResult again = tree.batch(args);
  EXPECT_EQ(again.exit_code, 7);
  EXPECT_NE(again.out.find(" - converted: 0\n"), std::string::npos) << again.out;
  const std::size_t converted = static_cast<std::size_t>(
      std::count_if(tree_modules().begin(), tree_modules().end(),
                    [&](const TreeModule& module) { return status_of(module, target) == 0; }));
  EXPECT_NE(again.out.find(" - done before: " + std::to_string(converted) + "\n"),
            std::string::npos)
      << again.out;
  // The journal may have grown by the refused modules' lines.
  const auto without_run_files = [](std::map<std::string, std::string> entries) {
    for (const char* name :
         {"report.jsonl", ".vandrel-journal", "out/.vandrel-journal", "backup/.vandrel-journal"}) {
      entries.erase(name);
    }
    return entries;
  };
  EXPECT_EQ(without_run_files(snapshot(tree.dir().path())), without_run_files(before));
  expect_converted_once(tree, target);
}

// A dry run checks every module and writes nothing but the report.
TEST_P(BatchModes, DryRunWritesNothingButTheReport) {
  const Target target = GetParam();
  Tree tree;
  if (const std::string why = tree.why_not(target); !why.empty()) GTEST_SKIP() << why;
  const auto before = snapshot(tree.dir().path());
  std::vector<std::string> args = tree.args(target);
  args.insert(args.end(), {"--dry-run", "--report", "report.jsonl", "modules"});
  const ProcessResult run = tree.batch(args);
  EXPECT_EQ(run.exit_code, 7) << run.err;
  EXPECT_TRUE(run.out.starts_with("Dry run, nothing written: 11 modules")) << run.out;
  auto after = snapshot(tree.dir().path());
  EXPECT_EQ(after.erase("report.jsonl"), 1u);
  EXPECT_EQ(after, before);
  const std::vector<Json> lines = report_lines(tree / "report.jsonl");
  ASSERT_EQ(lines.size(), tree_modules().size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Whether the write would succeed is not checked: status 0 or 7 here.
    EXPECT_EQ(lines[i]["status"] == 0, tree_modules()[i].out_dir_status == 0)
        << tree_modules()[i].path;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, BatchModes,
                         ::testing::Values(Target::OutputDir, Target::Backup, Target::CopiedBackup,
                                           Target::NoBackup),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return target_name(info.param);
                         });

// The list is read and checked once, before any module is touched.
TEST(BatchList, AnUnusableListEndsTheRunBeforeAnythingIsWritten) {
  const struct {
    const char* what;
    std::string list;  // "" for none at all
    int status;
    std::string err;
  } kCases[] = {
      {"missing", "", 4,
       "vandrel: cannot open conversion orders list 'list.ini': No such file or directory\n"},
      {"invalid",
       "[SRCONV]\nactive=1\nmin_per=5\nmax_per=1814\nbase_freq=8363\n[CHCONV]\nactive=0\n", 5,
       "vandrel: list.ini:3: [SRCONV] min_per = 5 is outside 20..108\n"},
      {"invalid for every channel count, with its warnings",
       "[SRCONV]\nactive=0\nodd\n[CHCONV]\nactive=1\n1=40\n", 5,
       "vandrel: warning: list.ini:3: line is not a section, key or comment: odd\n"
       "vandrel: list.ini:6: [CHCONV] 1 = 40: the module has 32 channels\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("song.mod", song("a"));
    if (!c.list.empty()) dir.write("list.ini", c.list);
    const auto before = snapshot(dir.path());
    for (const std::vector<std::string>& target :
         {target_args(Target::OutputDir), target_args(Target::Backup),
          target_args(Target::NoBackup)}) {
      std::vector<std::string> args = {"--batch", "list.ini"};
      args.insert(args.end(), target.begin(), target.end());
      args.push_back("song.mod");
      const ProcessResult run = run_vandrel(dir, args);
      EXPECT_EQ(run.exit_code, c.status);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(snapshot(dir.path()), before);
    }
  }
}

// A list that changes nothing: every module comes out unchanged, and the
// run says so once, with the list's own warning once.
TEST(BatchList, AListThatDoesNothingIsReportedAsSuch) {
  ScratchDir dir;
  for (const char* name : {"a.mod", "b.mod", "c.mod"}) dir.write(name, song(name));
  dir.write("list.ini",
            "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n01=16726\n[CHCONV]"
            "\nactive=0\n");
  const ProcessResult run =
      run_vandrel(dir, {"--batch", "list.ini", "--output-dir", "out", "a.mod", "b.mod", "c.mod"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            "Batch: 3 modules by 'list.ini', into 'out'\n"
            " - converted: 0\n - unchanged: 3\n - with clamped notes: 0\n - with warnings: 0\n"
            " - refused: 0\n - done before: 0\n");
  EXPECT_EQ(
      run.err,
      "vandrel: warning: list.ini:6: [SRCONV] key '01' is never read: numbered keys are plain "
      "numbers, like 1\n"
      "vandrel: warning: 3 modules are unchanged: the conversion changed no byte, so the list may "
      "do nothing to them (vandrel --check MODULE list.ini shows what it does)\n");
  for (const char* name : {"a.mod", "b.mod", "c.mod"})
    EXPECT_EQ(read_file(dir / ("out/" + std::string(name))), song(name));
  // --quiet, before --batch or among its options: no warnings.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--quiet", "--batch", "list.ini", "--output-dir", "quiet1",
                                 "a.mod"},
        std::vector<std::string>{"--batch", "list.ini", "--output-dir", "quiet2", "--quiet",
                                 "a.mod"}}) {
    const ProcessResult quiet = run_vandrel(dir, args);
    EXPECT_EQ(quiet.exit_code, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(quiet.out.find(" - unchanged: 1\n"), std::string::npos) << quiet.out;
  }
}

// --all-files takes every regular file and lets detection refuse the
// others; the run's own list, report and journal are never taken.
TEST(BatchFiles, AllFilesTakesEveryRegularFileButTheRunsOwn) {
  ScratchDir dir;
  fs::create_directory(dir / "m");
  dir.write("m/list.ini", kList);
  dir.write("m/song.mod", song("a"));
  dir.write("m/untitled", song("b"));
  dir.write("m/notes.txt", std::string("notes\n"));
  const std::vector<std::string> args = {"--batch",     "m/list.ini", "--in-place",
                                         "--no-backup", "--report",   "m/r.jsonl"};
  std::vector<std::string> named = args;
  named.push_back("m");
  const ProcessResult names = run_vandrel(dir, named);
  EXPECT_EQ(names.exit_code, 0) << names.err;
  EXPECT_TRUE(names.out.starts_with("Batch: 1 module by 'm/list.ini', in place, without backups\n"))
      << names.out;
  std::vector<std::string> all = args;
  all.insert(all.end(), {"--all-files", "m"});
  const ProcessResult every = run_vandrel(dir, all);
  EXPECT_EQ(every.exit_code, 7);
  EXPECT_EQ(every.err, "vandrel: m/notes.txt: shorter than a module header: 6 bytes of 1084\n");
  EXPECT_NE(every.out.find(
                "Refused, by status:\n - 7 (Invalid ProTracker source file!): 1\n   m/notes.txt\n"),
            std::string::npos)
      << every.out;
  const std::vector<Json> lines = report_lines(dir / "m/r.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["path"], "m/notes.txt");
  EXPECT_EQ(lines[1]["result"], "done before");
  EXPECT_EQ(lines[2]["path"], "m/untitled");
  EXPECT_EQ(lines[2]["result"], "converted");
}

// A warning that only modules of some channel counts get is shown once, and
// a module that the list does not fit is refused alone.
TEST(BatchList, WarningsOfOneChannelCountAreShownOnce) {
  ScratchDir dir;
  dir.write("four1.mod", song("4a"));
  dir.write("four2.mod", song("4b"));
  dir.write("eight.mod", song("8", 8));
  dir.write("list.ini", "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=2\n2=1\n6=8\n");
  const ProcessResult run =
      run_vandrel(dir, {"--batch", "list.ini", "--output-dir", "out", "--report", "r.jsonl",
                        "four1.mod", "four2.mod", "eight.mod"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The 8-channel module's remap drops its channel 6: that is its own.
  EXPECT_EQ(
      run.err,
      "vandrel: warning: list.ini: channel 6 of the source is dropped; channel 8 is used twice\n"
      "vandrel: warning: list.ini:7: [CHCONV] key '6' is never read: the module has 4 channels\n");
  const std::vector<Json> lines = report_lines(dir / "r.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["path"], "eight.mod");
  EXPECT_EQ(
      lines[0]["warnings"],
      Json::parse(R"(["list.ini: channel 6 of the source is dropped; channel 8 is used twice"])"));
  EXPECT_EQ(lines[1]["warnings"][0],
            "list.ini:7: [CHCONV] key '6' is never read: the module has 4 channels");
  EXPECT_EQ(lines[0]["remap"]["map"], Json::parse("[2, 1, 3, 4, 5, 8, 7, 8]"));
}

// Outputs and backups are checked before anything is touched.
TEST(BatchCommandLine, RefusesWhatCannotBeUsedBeforeAnythingIsTouched) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string reason;
  } kCases[] = {
      {"no target", {"modules"}, "--batch needs --output-dir DIR or --in-place"},
      {"both targets",
       {"--output-dir", "out", "--in-place", "--no-backup", "modules"},
       "--output-dir and --in-place cannot be combined"},
      {"in place without a word on backups",
       {"--in-place", "modules"},
       "--in-place needs --backup DIR, or --no-backup to convert without a copy"},
      {"a backup for copies",
       {"--output-dir", "out", "--backup", "b", "modules"},
       "--backup and --no-backup go with --in-place"},
      {"no paths",
       {"--output-dir", "out"},
       "--batch needs at least one PATH (a module or a folder)"},
      {"no jobs",
       {"--output-dir", "out", "--jobs", "0", "modules"},
       "--jobs takes a number from 1 to 1024"},
      {"unknown option", {"--output-dir", "out", "--fast", "modules"}, "unknown option '--fast'"},
  };
  const std::string usage = "\n" + usage_hint(kBatchSynopsis);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("list.ini", kList);
    fs::create_directory(dir / "modules");
    dir.write("modules/a.mod", song("a"));
    const auto before = snapshot(dir.path());
    std::vector<std::string> args = {"--batch", "list.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = run_vandrel(dir, args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vandrel: " + c.reason + usage);
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

TEST(BatchCommandLine, BatchIsAModeOfItsOwn) {
  ScratchDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--info", "--batch", "l.ini", "--output-dir", "out", "m"},
        std::vector<std::string>{"--check", "--batch", "l.ini", "--output-dir", "out", "m"}}) {
    const ProcessResult run = run_vandrel(dir, args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.starts_with("vandrel: --batch cannot be combined with --info or --check\n"))
        << run.err;
  }
  const ProcessResult json =
      run_vandrel(dir, {"--json", "--batch", "l.ini", "--output-dir", "out", "m"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_TRUE(json.err.starts_with("vandrel: --json goes with --info or --check\n")) << json.err;
  EXPECT_TRUE(dir.entries().empty());
}

TEST(BatchCommandLine, ResultsThatWouldMeetModulesAreRefused) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string reason;
  } kCases[] = {
      {"output folder inside a path",
       {"--output-dir", "modules/out", "modules"},
       "the folder 'modules/out' lies in 'modules', where its files would be taken for modules; "
       "choose a folder outside it"},
      {"backup folder inside a path",
       {"--in-place", "--backup", "modules/b/../old", "modules"},
       "the folder 'modules/b/../old' lies in 'modules', where its files would be taken for "
       "modules; "
       "choose a folder outside it"},
      {"two modules to one place",
       {"--output-dir", "out", "modules/a", "modules/b"},
       "'modules/a/song.mod' and 'modules/b/song.mod' would both go to 'out/song.mod'; name the "
       "folders that hold them instead, so that their paths differ"},
      {"an output over a module",
       {"--output-dir", ".", "modules/a/song.mod", "song.mod"},
       "'./song.mod', where 'modules/a/song.mod' would go, is itself a module of the run"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("list.ini", kList);
    for (const char* name : {"modules/a/song.mod", "modules/b/song.mod"}) {
      fs::create_directories((dir / name).parent_path());
      dir.write(name, song(name));
    }
    dir.write("song.mod", song("top"));
    const auto before = snapshot(dir.path());
    std::vector<std::string> args = {"--batch", "list.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = run_vandrel(dir, args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "vandrel: " + c.reason + "\n");
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// Whatever the number of jobs, the same summary, error stream and report.
TEST(BatchJobs, OutputIsTheSameWhateverTheNumberOfJobs) {
  std::map<std::string, std::string> first;
  for (const char* jobs : {"1", "4", "16"}) {
    SCOPED_TRACE(std::string("jobs ") + jobs);
    ScratchDir dir;
    dir.write("list.ini", kList);
    for (int i = 0; i < 40; ++i) {
      const std::string name = "m/" + std::to_string(i % 7) + "/" + std::to_string(i) + ".mod";
      fs::create_directories((dir / name).parent_path());
      dir.write(name,
                i % 9 == 0 ? tools::Bytes(100, 1) : song(name, i % 3 == 0 ? 8 : 4, i % 5 == 0));
    }
    const ProcessResult run = run_vandrel(dir, {"--batch", "list.ini", "--output-dir", "out",
                                                "--jobs", jobs, "--report", "r.jsonl", "m"});
    EXPECT_EQ(run.exit_code, 7);
    const tools::Bytes report = read_file(dir / "r.jsonl");
    std::map<std::string, std::string> outcome = {
        {"out", run.out}, {"err", run.err}, {"report", std::string(report.begin(), report.end())}};
    if (first.empty()) {
      first = outcome;
    } else {
      EXPECT_EQ(outcome, first);
    }
  }
}

// A rerun sees what changed since the run it takes up, and never mixes.
TEST(BatchJournal, ChangesSinceAnEarlierRunAreNeverMixedIn) {
  ScratchDir dir;
  dir.write("list.ini", kList);
  dir.write("a.mod", song("a"));
  dir.write("b.mod", song("b"));
  dir.write("c.mod", song("c"));
  ASSERT_EQ(
      run_vandrel(dir, {"--batch", "list.ini", "--output-dir", "out", "a.mod", "b.mod"}).exit_code,
      0);
  ASSERT_EQ(
      run_vandrel(dir, {"--batch", "list.ini", "--in-place", "--backup", "old", "c.mod"}).exit_code,
      0);

  // Another list for the same folder is refused.
  dir.write("other.ini", "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=2\n2=1\n");
  const ProcessResult other =
      run_vandrel(dir, {"--batch", "other.ini", "--output-dir", "out", "a.mod"});
  EXPECT_EQ(other.exit_code, 1);
  EXPECT_EQ(
      other.err,
      "vandrel: the journal 'out/.vandrel-journal' belongs to a run with another orders list or "
      "another target: finish that run with its own arguments, or see \"Starting over\" in "
      "vandrel(1)\n");

  // A source changed since is converted again, and said to be.
  dir.write("a.mod", song("a, changed"));
  const ProcessResult copies =
      run_vandrel(dir, {"--batch", "list.ini", "--output-dir", "out", "a.mod", "b.mod"});
  EXPECT_EQ(copies.exit_code, 0);
  EXPECT_EQ(
      copies.err,
      "vandrel: warning: a.mod: changed after an earlier run converted it; converted again\n");
  EXPECT_NE(copies.out.find(" - converted: 1\n"), std::string::npos) << copies.out;
  ASSERT_EQ(run_vandrel(dir, {"a.mod", "single.mod", "list.ini"}).exit_code, 0);
  EXPECT_EQ(read_file(dir / "out/a.mod"), read_file(dir / "single.mod"));

  // A module changed after it was converted in place is not converted twice.
  const tools::Bytes edited = song("c, edited");
  dir.write("c.mod", edited);
  const ProcessResult twice =
      run_vandrel(dir, {"--batch", "list.ini", "--in-place", "--backup", "old", "c.mod"});
  EXPECT_EQ(twice.exit_code, 6);
  EXPECT_EQ(
      twice.err,
      "vandrel: c.mod: changed after an earlier run converted it in place; not converted twice\n");
  EXPECT_EQ(read_file(dir / "c.mod"), edited);
  EXPECT_EQ(read_file(dir / "old/c.mod"), song("c"));
}

// A signal pinned at the given call of a system call, by strace.
struct Interruption {
  const char* what;
  Target target;
  std::string calls;
  int when;
  int signal;
  bool leaves_temporary = false;  // killed with a temporary file named
};

std::vector<std::string> pinned(const Interruption& c) {
  const char* name = c.signal == SIGINT ? "SIGINT" : c.signal == SIGTERM ? "SIGTERM" : "SIGKILL";
  return {"strace",
          "-f",
          "-qq",
          "-o",
          "/dev/null",
          "-e",
          "trace=" + c.calls,
          "-e",
          "inject=" + c.calls + ":signal=" + name + ":when=" + std::to_string(c.when)};
}

const std::string kRenames = "rename,renameat,renameat2";

// With one job, modules go one by one. In place with a backup beside it,
// each links its backup, flushes its data (fdatasync) and its folder, then
// the module, and renames the module; with a backup elsewhere, the backup is a copy that is
// renamed into place too. Without a backup, a flushed journal line, then
// the module's flush and rename. Into a folder, one link each: the new file's
// unnamed file takes its name, so no temporary name is ever left there.
const Interruption kInterruptions[] = {
    {"SIGINT at the link of the first output", Target::OutputDir, "link,linkat", 1, SIGINT},
    {"SIGTERM at the link of the fourth output", Target::OutputDir, "link,linkat", 4, SIGTERM},
    {"SIGKILL at the link of the second output", Target::OutputDir, "link,linkat", 2, SIGKILL},
    {"SIGTERM at the rename of the first module", Target::Backup, kRenames, 1, SIGTERM},
    {"SIGINT at the rename of the third module", Target::Backup, kRenames, 3, SIGINT},
    {"SIGTERM while the third backup is flushed", Target::Backup, "fdatasync", 3, SIGTERM},
    // Two links a module: its backup, then the new file's name.
    {"SIGKILL at the link of the third backup", Target::Backup, "link,linkat", 5, SIGKILL},
    {"SIGKILL at the rename of the second module after its backup", Target::Backup, kRenames, 2,
     SIGKILL, true},
    {"SIGINT at the rename of the second backup", Target::CopiedBackup, kRenames, 3, SIGINT},
    {"SIGKILL at the rename of the second backup", Target::CopiedBackup, kRenames, 3, SIGKILL,
     true},
    {"SIGKILL at the rename of the second module after its backup", Target::CopiedBackup, kRenames,
     4, SIGKILL, true},
    {"SIGINT while the journal is flushed", Target::NoBackup, "fdatasync", 2, SIGINT},
    {"SIGTERM at the rename of the third module", Target::NoBackup, kRenames, 3, SIGTERM},
    {"SIGKILL at the rename of the second module", Target::NoBackup, kRenames, 2, SIGKILL, true},
    // The first module's third journal line, after its rename.
    {"SIGKILL before the first module is recorded as done", Target::NoBackup, "write", 4, SIGKILL},
};

class BatchInterrupted : public ::testing::TestWithParam<Interruption> {};

TEST_P(BatchInterrupted, TheRerunConvertsEveryModuleExactlyOnce) {
  const Interruption& c = GetParam();
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = why_no_unprivileged_runs(); !why.empty()) GTEST_SKIP() << why;
  // A new output is linked under its name only where it was an unnamed file.
  if (const std::string why = why_no_unnamed_files();
      !why.empty() && c.target == Target::OutputDir && c.calls.starts_with("link")) {
    GTEST_SKIP() << why;
  }
  Tree tree;
  if (const std::string why = tree.why_not(c.target); !why.empty()) GTEST_SKIP() << why;
  std::vector<std::string> args = tree.args(c.target);
  args.insert(args.end(), {"--jobs", "1", "modules"});
  const ProcessResult stopped = tree.batch(args, pinned(c));
  EXPECT_EQ(stopped.term_signal, c.signal)
      << "exit code " << stopped.exit_code << ", " << stopped.err;
  if (c.signal != SIGKILL) {
    // Stopped, not killed: the summary tells what is left.
    EXPECT_NE(stopped.out.find(" - not started: "), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.err.find("; the same command again takes the run up\n"), std::string::npos)
        << stopped.err;
  }
  std::vector<std::string> left = leftover_temporaries(tree.dir().path());
  if (c.target == Target::CopiedBackup) {
    for (const std::string& path : leftover_temporaries(tree.backup_folder(c.target)))
      left.push_back(path);
  }
  EXPECT_EQ(left.empty(), !c.leaves_temporary);
  // Whatever was converted so far is converted once, and no original is lost.
  for (const TreeModule& module : tree_modules()) {
    if (module.bytes.empty()) continue;
    const tools::Bytes now = read_file(tree / ("modules/" + module.path));
    EXPECT_TRUE(now == module.bytes || now == tree.expected(module.path)) << module.path;
  }
  const ProcessResult rerun = tree.batch(args);
  EXPECT_EQ(rerun.exit_code, 7) << rerun.err;
  EXPECT_EQ(rerun.err.find("changed after"), std::string::npos) << rerun.err;
  expect_converted_once(tree, c.target);
  EXPECT_NE(rerun.out.find(" - done before: "), std::string::npos) << rerun.out;
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchInterrupted, ::testing::ValuesIn(kInterruptions),
                         [](const ::testing::TestParamInfo<Interruption>& info) {
                           return target_name(info.param.target) + "_" +
                                  description_test_name(info.param.what);
                         });

// On a terminal, one line redrawn on the error stream; into a pipe, none.
TEST(BatchProgress, ShownOnATerminalOnly) {
  ScratchDir dir;
  dir.write("list.ini", kList);
  for (int i = 0; i < 5; ++i) dir.write(std::to_string(i) + ".mod", song(std::to_string(i)));
  dir.write("5.mod", tools::Bytes(10, 0));
  const std::vector<std::string> args = {"--batch", "list.ini", "--output-dir", "out",   "0.mod",
                                         "1.mod",   "2.mod",    "3.mod",        "4.mod", "5.mod"};
  const ProcessResult piped = run_vandrel(dir, args);
  EXPECT_EQ(piped.exit_code, 7);
  EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
  EXPECT_EQ(piped.err.find(" modules"), std::string::npos) << piped.err;

  std::string program;
  for (const std::string& word : test_wrapper()) program += word + " ";
  program += VANDREL_BINARY;
  std::string arguments;
  for (const std::string& arg : args) arguments += " " + arg;
  const std::string command = program + arguments;
  ProcessOptions options;
  options.working_dir = dir.path();
  fs::remove_all(dir / "out");
  const ProcessResult terminal =
      run_process("script", {"-q", "-e", "-c", command, "/dev/null"}, options);
  if (terminal.exit_code == -1 || terminal.out.find("Batch: ") == std::string::npos) {
    GTEST_SKIP() << "script cannot give the run a terminal here: " << terminal.err;
  }
  EXPECT_EQ(terminal.exit_code, 7);
  EXPECT_NE(terminal.out.find("\rvandrel: 0/6 modules, 0 refused\x1b[K"), std::string::npos)
      << terminal.out;
  EXPECT_TRUE(
      std::regex_search(terminal.out, std::regex("\rvandrel: 6/6 modules, [0-9]+ per second, "
                                                 "0:00 left, 1 refused\x1b\\[K\r\x1b\\[K")))
      << terminal.out;
  // --quiet: none.
  fs::remove_all(dir / "out");
  const ProcessResult quiet = run_process(
      "script", {"-q", "-e", "-c", program + " --quiet" + arguments, "/dev/null"}, options);
  EXPECT_EQ(quiet.out.find(" modules, "), std::string::npos) << quiet.out;
}

}  // namespace
}  // namespace vandrel::testing
