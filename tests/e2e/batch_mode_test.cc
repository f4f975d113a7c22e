// vandrel --batch over a generated tree with the names and faults real
// collections have: the same name in two folders, upper-case names, the
// Amiga's mod.NAME, spaces, UTF-8 and Latin-1 names, a broken module, a
// file named .mod that is no module, a read-only module, an unreadable
// folder and links that loop. Each mode is checked against the single-file
// conversion of every module, byte for byte; runs are stopped by signals
// pinned at system calls, then taken up again. On Windows the tree has no
// Latin-1 name (names are UTF-16 there), no links and no unreadable folder
// (wine makes neither), and the cases that need POSIX systems skip.
#include <signal.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <span>
#include <thread>

#include "batch_runs.h"
#include "environment_checks.h"
#ifdef _WIN32
#include "file_information.h"
#endif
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

#ifdef _WIN32
// A name cannot hold a Latin-1 byte on Windows: there it is in UTF-8.
const std::string kLatin = "latin\xC3\xA9.mod";
#else
const std::string kLatin = "latin\xE9.mod";
#endif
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
#ifndef _WIN32
      {"locked", {}, 2, 2},  // a folder that cannot be read
#endif
      {"readonly.mod", song("readonly"), 0, 6},
      {"with space/my song.mod", song("space", 6)},
      {kUtf8, song("utf8")},
  };
  return modules;
}

// Where a folder on another file system than the scratch directories' can
// be made, for backups that cannot be links; "" when there is none. Under
// wine, Z: is the Unix root, so /dev/shm is Z:\dev\shm there.
std::string other_file_system() {
#ifdef _WIN32
  const std::string shared = "Z:\\dev\\shm";
  const auto scratch = file_information(fs::temp_directory_path());
  const auto other = file_information(shared);
  return scratch && other && scratch->dwVolumeSerialNumber != other->dwVolumeSerialNumber ? shared
                                                                                          : "";
#else
  struct stat scratch;
  struct stat shared;
  if (stat(fs::temp_directory_path().c_str(), &scratch) != 0 || stat("/dev/shm", &shared) != 0 ||
      !S_ISDIR(shared.st_mode) || shared.st_dev == scratch.st_dev ||
      access("/dev/shm", W_OK) != 0) {
    return "";
  }
  return "/dev/shm";
#endif
}

// A new folder below `root`; "" when none can be made.
std::string new_folder_below(const std::string& root) {
#ifdef _WIN32
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = root + "\\vandrel-batch-" + std::to_string(random());
    std::error_code error;
    if (fs::create_directory(name, error)) return name;
  }
  return "";
#else
  std::string name = root + "/vandrel-batch-XXXXXX";
  return mkdtemp(name.data()) != nullptr ? name : "";
#endif
}

// The root runs the batch as another user, for whom the read-only module
// and the locked folder are what they are for everyone else.
std::string why_no_unprivileged_runs() {
#ifdef _WIN32
  return "";  // a read-only file is so for every user there
#else
  if (geteuid() != 0) return "";
  return why_no_other_user();
#endif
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
#ifndef _WIN32
    write("modules/locked/hidden.mod", song("hidden"));
#endif
    write("modules/notes.txt", std::string("not taken: no module name\n"));
    fs::permissions(dir_ / "modules/readonly.mod", fs::perms::owner_read | fs::perms::group_read,
                    fs::perm_options::replace);
#ifndef _WIN32
    fs::create_symlink(".", dir_ / "modules/loop");
    fs::create_symlink("self.mod", dir_ / "modules/self.mod");
#endif
    dir_.write("list.ini", kList);
    for (const TreeModule& module : tree_modules()) {
      if (module.out_dir_status != 0) continue;
      fs::create_directories((dir_ / ("expected/" + module.path)).parent_path());
      const ProcessResult single =
          run_vandrel(dir_, {"originals/" + module.path, "expected/" + module.path, "list.ini"});
      EXPECT_EQ(single.exit_code, 0) << module.path << ": " << single.err;
    }
#ifndef _WIN32
    if (geteuid() == 0) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_.path())) {
        EXPECT_EQ(lchown(entry.path().c_str(), kOtherUser, kOtherUser), 0) << entry.path();
      }
      EXPECT_EQ(lchown(dir_.path().c_str(), kOtherUser, kOtherUser), 0);
      options_.launcher = kAsOtherUser;
    }
    fs::permissions(dir_ / "modules/locked", fs::perms::none, fs::perm_options::replace);
#endif
    if (const std::string root = other_file_system(); !root.empty()) {
      elsewhere_ = new_folder_below(root);
#ifndef _WIN32
      if (!elsewhere_.empty() && geteuid() == 0) {
        EXPECT_EQ(lchown(elsewhere_.c_str(), kOtherUser, kOtherUser), 0);
      }
#endif
    }
  }
  ~Tree() {
#ifndef _WIN32
    fs::permissions(dir_ / "modules/locked", fs::perms::owner_all);
#endif
    if (elsewhere_.empty()) return;
#ifdef _WIN32
    // A read-only backup cannot be removed there until it is writable.
    std::error_code error;
    for (fs::recursive_directory_iterator entry(elsewhere_, error), end; !error && entry != end;
         entry.increment(error)) {
      std::error_code kept;
      fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, kept);
    }
#endif
    fs::remove_all(elsewhere_);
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
      return "no folder on another file system (/dev/shm; under wine Z:\\dev\\shm) for backups "
             "that are copies";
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

// The path as a report line shows it once parse_report_line has run.
std::string reported(const std::string& path) {
#ifdef _WIN32
  return path;  // every name is UTF-8 there
#else
  return path == "modules/" + kLatin ? "modules/latin%e9.mod" : path;
#endif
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
      const fs::path backup = fs::absolute(tree / (tree.backup_folder(target) + "/" + module.path));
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
#ifdef _WIN32
    EXPECT_EQ(
        run.out,
        "Batch: 10 modules by 'list.ini', into 'out'\n"
        " - converted: 8\n - unchanged: 0\n - with clamped notes: 1\n - with warnings: 1\n"
        " - refused: 2\n - done before: 0\n"
        "Refused, by status:\n"
        " - 7 (Invalid ProTracker source file!): 2\n   modules/broken.mod\n   modules/fake.mod\n");
#else
    EXPECT_EQ(
        run.out,
        "Batch: 11 modules by 'list.ini', into 'out'\n"
        " - converted: 8\n - unchanged: 0\n - with clamped notes: 1\n - with warnings: 1\n"
        " - refused: 3\n - done before: 0\n"
        "Refused, by status:\n"
        " - 2 (Can't open ProTracker source file!): 1\n   modules/locked\n"
        " - 7 (Invalid ProTracker source file!): 2\n   modules/broken.mod\n   modules/fake.mod\n");
#endif
  }
  EXPECT_NE(run.err.find(
                "vandrel: warning: modules/LOUD/TUNE.MOD: sample 1: 1 note raised to min_per 54"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(
                "vandrel: modules/broken.mod: shorter than a module header: 600 bytes of 1084\n"),
            std::string::npos);
#ifndef _WIN32
  EXPECT_NE(run.err.find("vandrel: cannot read the folder 'modules/locked': Permission denied\n"),
            std::string::npos);
#endif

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
  EXPECT_TRUE(run.out.starts_with(
      "Dry run, nothing written: " + std::to_string(tree_modules().size()) + " modules"))
      << run.out;
  auto after = snapshot(tree.dir().path());
  EXPECT_EQ(after.erase("report.jsonl"), 1u);
  EXPECT_EQ(after, before);
  const std::vector<Json> lines = report_lines(tree / "report.jsonl");
  ASSERT_EQ(lines.size(), tree_modules().size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Whether the write would succeed is not checked: status 0 or 7 here.
    EXPECT_EQ(lines[i]["status"] == 0, tree_modules()[i].out_dir_status == 0)
        << tree_modules()[i].path;
    // What a run would do, as the summary says it.
    EXPECT_EQ(lines[i]["result"], lines[i]["status"] == 0 ? "would convert" : "refused")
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
       "vandrel: cannot open conversion orders list 'list.ini' (looked up as 'DIR/list.ini'): No "
       "such file or directory\n"},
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
    const std::string err =
        std::regex_replace(c.err, std::regex("DIR/"), shown_path(dir.path()) + "/");
    for (const std::vector<std::string>& target :
         {target_args(Target::OutputDir), target_args(Target::Backup),
          target_args(Target::NoBackup)}) {
      std::vector<std::string> args = {"--batch", "list.ini"};
      args.insert(args.end(), target.begin(), target.end());
      args.push_back("song.mod");
      const ProcessResult run = run_vandrel(dir, args);
      EXPECT_EQ(run.exit_code, c.status);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, err);
      EXPECT_EQ(snapshot(dir.path()), before);
    }
  }
}

// One rule finds the list in every mode, and the hint after an absolute
// name that fails gives the name that works from there, in every mode.
TEST(BatchList, EveryModeFindsTheListByOneRuleAndItsHintWorks) {
  const std::vector<std::vector<std::string>> kCommands = {
      {"song.mod", "out.mod", "LIST"},
      {"--check", "song.mod", "LIST"},
      {"--batch", "LIST", "--output-dir", "out", "song.mod"},
  };
  for (const std::vector<std::string>& command : kCommands) {
    SCOPED_TRACE(command[0]);
    ScratchDir dir;
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "lists");
    dir.write("work/song.mod", song("a"));
    dir.write("lists/l.ini", kList);
    const auto with_list = [&](const std::string& list) {
      std::vector<std::string> args = command;
      std::replace(args.begin(), args.end(), std::string("LIST"), list);
      ProcessOptions options;
      options.working_dir = dir / "work";
      keep_state_beside(dir, &options);
      return run_built(VANDREL_BINARY, args, options);
    };
    const ProcessResult absolute = with_list((dir / "lists/l.ini").string());
    EXPECT_EQ(absolute.exit_code, 4);
    std::smatch named;
    ASSERT_TRUE(std::regex_search(absolute.err, named,
                                  std::regex("hint: lists are always looked up below the current "
                                             "directory; from here that list is '([^']*)'\n")))
        << absolute.err;
    EXPECT_EQ(named[1].str(), shown_path(fs::path("..") / "lists" / "l.ini"));
    const ProcessResult relative = with_list(named[1].str());
    EXPECT_EQ(relative.exit_code, 0) << relative.err;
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
      "do nothing to them (vandrel --check a.mod list.ini shows what it does to the first)\n");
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

// list.ini, and modules/ with one module, a.mod.
void write_one_module(const ScratchDir& dir) {
  dir.write("list.ini", kList);
  fs::create_directory(dir / "modules");
  dir.write("modules/a.mod", song("a"));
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
    write_one_module(dir);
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

// Options may come anywhere before "--", in a batch as in every mode, and
// every PATH is checked before anything is touched.
TEST(BatchCommandLine, OptionsComeAnywhereAndEveryPathIsCheckedFirst) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    bool writes;      // anything at all but the output folder
    std::string out;  // the start of standard output
    std::string err;  // exact, or "-" for any
  } kCases[] = {
      {"--dry-run after the paths",
       {"--batch", "list.ini", "--in-place", "--no-backup", "modules", "--dry-run"},
       0,
       false,
       "Dry run, nothing written: 1 module by 'list.ini', in place, without backups\n",
       "-"},
      {"-q after the paths",
       {"--batch", "list.ini", "--output-dir", "out", "modules", "-q"},
       0,
       true,
       "Batch: 1 module by 'list.ini', into 'out'\n",
       ""},
      {"-q among the options of --check",
       {"--check", "modules/a.mod", "out.mod", "list.ini", "-q"},
       0,
       false,
       kBanner,
       ""},
      {"the target's value with '='",
       {"--batch", "--output-dir=out", "list.ini", "modules"},
       0,
       true,
       "Batch: 1 module by 'list.ini', into 'out'\n",
       "-"},
      {"a missing path among good ones",
       {"--batch", "list.ini", "--in-place", "--no-backup", "modules", "missing", "modules/a.mod"},
       2,
       false,
       "",
       "vandrel: cannot open 'missing': No such file or directory\n"},
      {"an option's name after --",
       {"--batch", "list.ini", "--in-place", "--no-backup", "--", "modules", "--dry-run"},
       2,
       false,
       "",
       "vandrel: cannot open '--dry-run': No such file or directory; '--dry-run' is taken as a "
       "PATH after '--': options go before it\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    write_one_module(dir);
    const auto before = snapshot(dir.path());
    const ProcessResult run = run_vandrel(dir, c.args);
    EXPECT_EQ(run.exit_code, c.status) << run.err;
    EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
    if (c.err != "-") {
      EXPECT_EQ(run.err, c.err);
    }
    auto after = snapshot(dir.path());
    EXPECT_EQ(read_file(dir / "modules/a.mod"), song("a"));
    if (!c.writes) {
      EXPECT_EQ(after, before);
    }
  }
}

TEST(BatchCommandLine, BatchIsAModeOfItsOwn) {
  ScratchDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--info", "--batch", "l.ini", "--output-dir", "out", "m"},
        std::vector<std::string>{"--check", "--batch", "l.ini", "--output-dir", "out", "m"}}) {
    const ProcessResult run = run_vandrel(dir, args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.starts_with("vandrel: " + args[0] + " and --batch cannot be combined\n"))
        << run.err;
  }
  const ProcessResult json =
      run_vandrel(dir, {"--json", "--batch", "l.ini", "--output-dir", "out", "m"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_TRUE(json.err.starts_with("vandrel: --json goes with --info, --check or --repair\n"))
      << json.err;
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
    // When each run started is its own.
    const std::string figures = std::regex_replace(std::string(report.begin(), report.end()),
                                                   std::regex(R"("run":"[^"]*")"), "\"run\":T");
    std::map<std::string, std::string> outcome = {
        {"out", run.out}, {"err", run.err}, {"report", figures}};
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

// A journal whose first line was cut, at any byte, is named as damaged,
// with the ways out, each of which works as it is told.
TEST(BatchJournal, AJournalCutInItsFirstLineIsNamedAsDamaged) {
  ScratchDir dir;
  dir.write("list.ini", kList);
  dir.write("a.mod", song("a"));
  const std::vector<std::string> args = {"--batch", "list.ini", "--output-dir", "out", "a.mod"};
  ASSERT_EQ(run_vandrel(dir, args).exit_code, 0);
  const tools::Bytes journal = read_file(dir / "out/.vandrel-journal");
  const std::size_t line_end =
      static_cast<std::size_t>(std::find(journal.begin(), journal.end(), '\n') - journal.begin());
  ASSERT_LT(line_end, journal.size());
  const std::string damaged =
      "vandrel: the journal 'out/.vandrel-journal' is damaged: its first line is cut short (the "
      "run that made it was stopped, or its disk or the file-size limit cut it); remove it to "
      "start over, or run the same command with --again\n";
  for (std::size_t cut = 1; cut <= line_end; ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    dir.write("out/.vandrel-journal", tools::Bytes(journal.begin(), journal.begin() + cut));
    const ProcessResult run = run_vandrel(dir, args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, damaged);
  }
  // The ways out: --again, or the journal removed.
  std::vector<std::string> again = args;
  again.insert(again.end() - 1, "--again");
  const ProcessResult asked = run_vandrel(dir, again);
  EXPECT_EQ(asked.exit_code, 0) << asked.err;
  EXPECT_NE(asked.out.find(" - converted: 1\n"), std::string::npos) << asked.out;
  dir.write("out/.vandrel-journal", tools::Bytes(journal.begin(), journal.begin() + 9));
  ASSERT_TRUE(fs::remove(dir / "out/.vandrel-journal"));
  EXPECT_EQ(run_vandrel(dir, args).exit_code, 0);
  // Another file is no journal.
  dir.write("out/.vandrel-journal", std::string("my notes\n"));
  const ProcessResult foreign = run_vandrel(dir, args);
  EXPECT_EQ(foreign.exit_code, 1);
  EXPECT_EQ(foreign.err,
            "vandrel: the journal 'out/.vandrel-journal' is not a journal of a vandrel batch; it "
            "is left as it is\n");
}

// The file-size limit that cuts the journal is named as what it is, and
// the next run names the cut journal as damaged.
TEST(BatchJournal, TheFileSizeLimitIsNamedAsIt) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit of a process (RLIMIT_FSIZE)";
#endif
  // A wrapper (valgrind) is itself ended by the limit's signal, which the
  // program ignores.
  if (const std::string why = why_wrapped(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir dir;
  dir.write("list.ini", kList);
  dir.write("a.mod", song("a"));
  const std::vector<std::string> args = {"--batch", "list.ini", "--output-dir", "out", "a.mod"};
  // The limit is the run's alone: its error stream goes through a pipe to
  // a process without one.
  const ProcessResult cut = run_vandrel_script(
      dir,
      "{ prlimit --fsize=20 --pid $BASHPID && vandrel --batch list.ini --output-dir out a.mod; "
      "} 2>&1 | cat");
  EXPECT_EQ(cut.exit_code, 6);
  EXPECT_EQ(cut.out, "vandrel: cannot write the journal 'out/.vandrel-journal': File too large\n");
  EXPECT_EQ(read_file(dir / "out/.vandrel-journal").size(), 20u);
  const ProcessResult next = run_vandrel(dir, args);
  EXPECT_EQ(next.exit_code, 1);
  EXPECT_NE(next.err.find("is damaged: its first line is cut short"), std::string::npos)
      << next.err;
}

// Names with control codes, line feeds and backslashes reach the summary as
// they reach the error stream: escaped, one line each.
TEST(BatchSummary, NamesAreEscapedAsTheErrorStreamEscapesThem) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names cannot hold the control bytes the case is made of";
#endif
  ScratchDir dir;
  const std::string folder = "in\x1b[31mred\\";
  const std::string list = folder + "/list\n.ini";
  const std::string module = folder + "/bro\nken.mod";
  fs::create_directory(dir / folder);
  dir.write(list, kList);
  dir.write(module, tools::Bytes(600, 0));
  const std::string out = "out\x07";
  const ProcessResult run = run_vandrel(dir, {"--batch", list, "--output-dir", out, folder});
  EXPECT_EQ(run.exit_code, 7);
  const std::string shown_folder = "in\\x1B[31mred\\\\";
  EXPECT_EQ(run.out, "Batch: 1 module by '" + shown_folder +
                         "/list\\x0A.ini', into 'out\\x07'\n"
                         " - converted: 0\n - unchanged: 0\n - with clamped notes: 0\n"
                         " - with warnings: 0\n - refused: 1\n - done before: 0\n"
                         "Refused, by status:\n"
                         " - 7 (Invalid ProTracker source file!): 1\n"
                         "   " +
                         shown_folder + "/bro\\x0Aken.mod\n");
  EXPECT_EQ(run.err, "vandrel: " + shown_folder +
                         "/bro\\x0Aken.mod: shorter than a module header: 600 bytes of 1084\n");
}

// A small collection, songs/, with each module's single conversion in
// expected/ and two folders, one/ and two/, to start runs from.
class Collection {
 public:
  explicit Collection(int modules = 3) {
    dir_.write("list.ini", kList);
    for (const char* folder : {"songs/a", "songs/b", "expected/a", "expected/b", "one", "two"}) {
      fs::create_directories(dir_ / folder);
    }
    for (int i = 0; i < modules; ++i) {
      const std::string name = std::string(i % 2 == 0 ? "a/" : "b/") + std::to_string(i) + ".mod";
      names_.push_back(name);
      dir_.write("songs/" + name, song(name));
      const ProcessResult single =
          run_vandrel(dir_, {"songs/" + name, "expected/" + name, "list.ini"});
      EXPECT_EQ(single.exit_code, 0) << single.err;
    }
  }

  const ScratchDir& dir() const { return dir_; }

  // Runs vandrel --batch ../list.ini with `args` and ../songs in `from`,
  // under `launcher` (strace) when given.
  ProcessResult batch(const std::string& from, std::vector<std::string> args,
                      std::vector<std::string> launcher = {}) const {
    args.insert(args.begin(), {"--batch", "../list.ini"});
    args.push_back("../songs");
    ProcessOptions options;
    options.launcher = std::move(launcher);
    options.working_dir = dir_ / from;
    keep_state_beside(dir_, &options);
    options.wrapper = test_wrapper();
    return run_built(VANDREL_BINARY, args, options);
  }

  // How many times each module below `folder` was converted: 0, 1, or -1
  // for anything else.
  std::map<std::string, int> conversions(const std::string& folder = "songs") const {
    std::map<std::string, int> times;
    for (const std::string& name : names_) {
      const tools::Bytes now = read_file(dir_ / (folder + "/" + name));
      times[name] = now == song(name) ? 0 : now == read_file(dir_ / ("expected/" + name)) ? 1 : -1;
    }
    return times;
  }
  std::map<std::string, int> each(int times) const {
    std::map<std::string, int> all;
    for (const std::string& name : names_) all[name] = times;
    return all;
  }
  std::size_t size() const { return names_.size(); }
  const std::vector<std::string>& names() const { return names_; }

  // Every module as it was made again, and nothing that runs left: what
  // one/ and two/ hold, and the state folder.
  void reset() const {
    for (const std::string& name : names_) dir_.write("songs/" + name, song(name));
    for (const char* folder : {"one", "two"}) {
      fs::remove_all(dir_ / folder);
      fs::create_directories(dir_ / folder);
    }
    fs::remove_all(dir_.state_home());
    for (const std::string& path : leftover_temporaries(dir_ / "songs")) {
      fs::remove(dir_ / ("songs/" + path));
    }
  }

 private:
  ScratchDir dir_;
  std::vector<std::string> names_;
};

// What a run in place wrote is known to every later run with the list,
// wherever it starts and whatever its journal: none converts a module a
// second time, unless --again asks it to.
TEST(BatchRecord, ALaterRunInPlaceConvertsNothingWhereverItStarts) {
  const struct {
    const char* what;
    std::string first_from;
    std::vector<std::string> first;
    std::string second_from;
    std::vector<std::string> second;
    const char* removed;  // removed between the runs, or nullptr
  } kCases[] = {
      {"without backups, from another folder",
       "one",
       {"--in-place", "--no-backup"},
       "two",
       {"--in-place", "--no-backup"},
       nullptr},
      {"without backups, from the same folder, its journal removed",
       "one",
       {"--in-place", "--no-backup"},
       "one",
       {"--in-place", "--no-backup"},
       "one/.vandrel-journal"},
      {"with another backup folder",
       "one",
       {"--in-place", "--backup", "b1"},
       "one",
       {"--in-place", "--backup", "b2"},
       nullptr},
      {"with a backup, then without",
       "one",
       {"--in-place", "--backup", "b1"},
       "two",
       {"--in-place", "--no-backup"},
       nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Collection songs;
    const ProcessResult first = songs.batch(c.first_from, c.first);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(songs.conversions(), songs.each(1));
    if (c.removed != nullptr) {
      EXPECT_TRUE(fs::remove(songs.dir() / c.removed));
    }
    const ProcessResult second = songs.batch(c.second_from, c.second);
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(songs.conversions(), songs.each(1));
    EXPECT_NE(second.out.find(" - converted: 0\n"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find(" - done before: 3\n"), std::string::npos) << second.out;
    EXPECT_NE(second.err.find("vandrel: warning: 3 modules hold what an earlier run in place "
                              "with the same list wrote (recorded in '" +
                              shown_state_folder(songs.dir()) + "')"),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find(", so they are not converted again; --again converts them "
                              "again\n"),
              std::string::npos)
        << second.err;
    // A dry run says the same, and writes nothing.
    std::vector<std::string> dry = c.second;
    dry.push_back("--dry-run");
    const ProcessResult checked = songs.batch(c.second_from, dry);
    EXPECT_NE(checked.out.find(" - done before: 3\n"), std::string::npos) << checked.out;

    std::vector<std::string> again = c.second;
    again.push_back("--again");
    if (c.second[1] == "--backup") again[2] = "b3";
    const ProcessResult asked = songs.batch(c.second_from, again);
    EXPECT_EQ(asked.exit_code, 0) << asked.err;
    EXPECT_NE(asked.out.find(" - converted: 3\n"), std::string::npos) << asked.out;
    EXPECT_EQ(songs.conversions(), songs.each(-1));
  }
}

// Two runs in place at once, each with its own journal, backup folder and
// current directory: every module is converted exactly once.
TEST(BatchRecord, TwoRunsAtOnceConvertEachModuleOnce) {
  const std::vector<std::vector<std::string>> kPairs[] = {
      {{"--in-place", "--no-backup"}, {"--in-place", "--no-backup"}},
      {{"--in-place", "--backup", "b1"}, {"--in-place", "--backup", "b2"}},
      {{"--in-place", "--backup", "b1"}, {"--in-place", "--no-backup"}},
      // A copy into a folder reads each module whole, before or after it
      // is replaced: never while.
      {{"--in-place", "--no-backup"}, {"--output-dir", "copies"}},
  };
  for (const auto& pair : kPairs) {
    SCOPED_TRACE(pair[0][1] + " and " + pair[1][1]);
    Collection songs(40);
    ProcessResult runs[2];
    {
      std::vector<std::thread> both;
      for (std::size_t i = 0; i < 2; ++i) {
        both.emplace_back([&, i] {
          std::vector<std::string> args = pair[i];
          args.insert(args.end(), {"--jobs", "2"});
          runs[i] = songs.batch(i == 0 ? "one" : "two", args);
        });
      }
      for (std::thread& run : both) run.join();
    }
    EXPECT_EQ(songs.conversions(), songs.each(1));
    if (pair[1][0] == "--output-dir") {
      // The copies are all of the originals (converted once) or all of the
      // conversions (converted again): the one run waited for the other.
      const std::map<std::string, int> copies = songs.conversions("two/copies");
      EXPECT_TRUE(copies == songs.each(1) || copies == songs.each(-1))
          << ::testing::PrintToString(copies);
    }
    for (const ProcessResult& run : runs) EXPECT_EQ(run.exit_code, 0) << run.err;
  }
}

// Without a state folder to keep the record in, a run without backups is
// refused before anything is touched; one with backups goes on, warned.
TEST(BatchRecord, NoStateFolderRefusesARunWithoutBackups) {
  Collection songs;
  ProcessOptions options;
  options.working_dir = songs.dir() / "one";
  options.wrapper = test_wrapper();
#ifdef _WIN32
  // The local application data folder is a file.
  const fs::path file = songs.dir().write("not-a-folder", std::string("x"));
  options.environment = {{"LOCALAPPDATA", file.string()}};
  const std::string no_state =
      "cannot create the folder '" + shown_path(file / "vandrel" / "state") + "': Not a directory";
  const std::string variable = "LOCALAPPDATA";
#else
  options.environment = {{"XDG_STATE_HOME", "/dev/null/state"}, {"HOME", "/dev/null"}};
  const std::string no_state =
      "cannot create the state folder '/dev/null/state/vandrel': Not a directory";
  const std::string variable = "XDG_STATE_HOME";
#endif
  const auto before = snapshot(songs.dir().path());
  const ProcessResult refused = run_built(
      VANDREL_BINARY, {"--batch", "../list.ini", "--in-place", "--no-backup", "../songs"}, options);
  EXPECT_EQ(refused.exit_code, 6);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "vandrel: " + no_state +
                             "; --no-backup needs the record of what runs in place wrote, so that "
                             "no run converts a module twice: set " +
                             variable +
                             " to a folder that can be written, or keep the originals with "
                             "--backup DIR\n");
  EXPECT_EQ(snapshot(songs.dir().path()), before);
  const ProcessResult warned =
      run_built(VANDREL_BINARY,
                {"--batch", "../list.ini", "--in-place", "--backup", "b", "../songs"}, options);
  EXPECT_EQ(warned.exit_code, 0) << warned.err;
  EXPECT_TRUE(warned.err.starts_with("vandrel: warning: " + no_state +
                                     "; without the record of what runs in place wrote, a run "
                                     "with another backup folder may convert these modules "
                                     "again\n"))
      << warned.err;
  EXPECT_EQ(songs.conversions(), songs.each(1));
}

// A rerun's report keeps, for each module done before, the figures of the
// run that converted it and when that run started.
TEST(BatchReport, ARerunKeepsTheFiguresOfTheRunThatConverted) {
  Collection songs(6);
  const auto run = [&](const std::string& path) {
    return run_vandrel(songs.dir(), {"--batch", "list.ini", "--in-place", "--no-backup", "--report",
                                     "r.jsonl", path});
  };
  ASSERT_EQ(run("songs/a").exit_code, 0);
  const std::vector<Json> first = report_lines(songs.dir() / "r.jsonl");
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(run("songs").exit_code, 0);
  const std::vector<Json> second = report_lines(songs.dir() / "r.jsonl");
  ASSERT_EQ(second.size(), 6u);
  std::map<std::string, Json> converted_first;
  for (const Json& line : first) converted_first[line["path"]] = line;
  for (const Json& line : second) {
    SCOPED_TRACE(line.dump());
    EXPECT_GT(line["bytes_changed"], 0);
    EXPECT_TRUE(line["run"].is_string());
    const auto earlier = converted_first.find(line["path"]);
    if (earlier == converted_first.end()) {
      EXPECT_EQ(line["result"], "converted");
      continue;
    }
    EXPECT_EQ(line["result"], "done before");
    for (const char* key :
         {"rate_conversion", "retune", "remap", "cells_changed", "bytes_changed", "run"}) {
      EXPECT_EQ(line[key], earlier->second[key]) << key;
    }
  }
  // A third run keeps them all, from whichever run made them.
  ASSERT_EQ(run("songs").exit_code, 0);
  const std::vector<Json> third = report_lines(songs.dir() / "r.jsonl");
  ASSERT_EQ(third.size(), 6u);
  for (std::size_t i = 0; i < third.size(); ++i) {
    EXPECT_EQ(third[i]["result"], "done before");
    for (const char* key : {"retune", "bytes_changed", "run"}) {
      EXPECT_EQ(third[i][key], second[i][key]) << key;
    }
  }
}

// --restore gives back, byte for byte, every original that a run in place
// kept, from backups that are links or copies, and leaves a module changed
// since as it is, naming it.
TEST(BatchRestore, GivesBackTheTreeAndNamesWhatChangedSince) {
  std::vector<std::string> backups = {"backup"};
  if (const std::string root = other_file_system(); !root.empty()) {
    backups.push_back(root + "/vandrel-restore-" + std::to_string(getpid()));
  }
  for (const std::string& backup : backups) {
    SCOPED_TRACE(backup);
    Collection songs(6);
    const auto before = snapshot(songs.dir() / "songs");
    const ProcessResult converted = songs.batch("one", {"--in-place", "--backup", backup});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    ASSERT_EQ(songs.conversions(), songs.each(1));
    const fs::path edited = songs.dir() / "songs/b/1.mod";
    const tools::Bytes edit = {'m', 'i', 'n', 'e'};
    songs.dir().write("songs/b/1.mod", edit);
    ProcessOptions options;
    options.working_dir = songs.dir() / "one";
    keep_state_beside(songs.dir(), &options);
    const ProcessResult restored =
        run_built(VANDREL_BINARY, {"--batch", "--restore", backup}, options);
    EXPECT_EQ(restored.exit_code, 6) << restored.err;
    EXPECT_EQ(restored.out, "Restored from '" + shown(backup) +
                                "': 6 modules\n - restored: 5\n - left as they are: 1\n");
    // The modules and their backups are named by their keys, "/" between
    // folders on every system.
    const std::string backup_dir =
        (fs::path(backup).is_absolute() ? fs::path(backup) : songs.dir() / "one" / backup)
            .generic_string();
    EXPECT_EQ(restored.err, "vandrel: " + edited.generic_string() +
                                ": changed since it was converted; left as it is, its original "
                                "stays in '" +
                                backup_dir + "/b/1.mod'\n");
    auto after = snapshot(songs.dir() / "songs");
    EXPECT_EQ(read_file(edited), edit);
    after.erase("b/1.mod");
    auto expected = before;
    expected.erase("b/1.mod");
    EXPECT_EQ(after, expected);
    // The same batch again converts what was given back, afresh.
    const ProcessResult again = songs.batch("one", {"--in-place", "--backup", backup});
    EXPECT_NE(again.out.find(" - converted: 5\n"), std::string::npos) << again.out << again.err;
    if (fs::path(backup).is_absolute()) fs::remove_all(backup);
  }
}

// --list-beside: a module with NAME.ini beside it is converted by that
// list, the others by ORDERS; a list beside that cannot be used refuses its
// module alone, and the lists beside are never taken as modules.
TEST(BatchListBeside, AModuleWithItsOwnListIsConvertedByIt) {
  ScratchDir dir;
  const std::string swap = "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=2\n2=1\n";
  dir.write("list.ini", kList);
  fs::create_directories(dir / "songs/x");
  const std::map<std::string, std::string> own = {
      {"songs/a.mod", swap}, {"songs/x/mod.intro", swap}, {"songs/broken.mod", "[SRCONV]\n"}};
  for (const char* name : {"songs/a.mod", "songs/b.mod", "songs/x/mod.intro", "songs/broken.mod"}) {
    dir.write(name, song(name));
  }
  for (const auto& [module, list] : own) dir.write(module + ".ini", list);
  dir.write("swap.ini", swap);
  for (const char* name : {"songs/a.mod", "songs/b.mod", "songs/x/mod.intro"}) {
    const bool own_list = own.contains(name);
    const ProcessResult single =
        run_vandrel(dir, {name, "expected-" + fs::path(name).filename().string(),
                          own_list ? "swap.ini" : "list.ini"});
    ASSERT_EQ(single.exit_code, 0) << single.err;
  }
  for (const bool all_files : {false, true}) {
    SCOPED_TRACE(all_files ? "every file" : "module names");
    std::vector<std::string> args = {
        "--batch",       "list.ini", "--output-dir", all_files ? "all" : "names",
        "--list-beside", "--report", "r.jsonl",      "songs"};
    if (all_files) args.push_back("--all-files");
    const ProcessResult run = run_vandrel(dir, args);
    EXPECT_EQ(run.exit_code, 5) << run.err;
    EXPECT_TRUE(run.out.starts_with("Batch: 4 modules by 'list.ini'")) << run.out;
    EXPECT_NE(run.err.find("vandrel: songs/broken.mod: songs/broken.mod.ini:"), std::string::npos)
        << run.err;
    const std::string out = all_files ? "all/" : "names/";
    EXPECT_EQ(read_file(dir / (out + "a.mod")), read_file(dir / "expected-a.mod"));
    EXPECT_EQ(read_file(dir / (out + "b.mod")), read_file(dir / "expected-b.mod"));
    EXPECT_EQ(read_file(dir / (out + "x/mod.intro")), read_file(dir / "expected-mod.intro"));
    EXPECT_FALSE(fs::exists(dir / (out + "broken.mod")));
    EXPECT_FALSE(fs::exists(dir / (out + "a.mod.ini")));
    EXPECT_FALSE(fs::exists(dir / (out + "x/mod.intro.ini")));
    const std::vector<Json> lines = report_lines(dir / "r.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2]["path"], "songs/broken.mod");
    EXPECT_EQ(lines[2]["status"], 5);
  }
  // In place, what a module's own list wrote is recorded too: a run from
  // elsewhere converts nothing again.
  fs::create_directories(dir / "elsewhere");
  const std::vector<std::string> in_place = {"--batch",     "list.ini",      "--in-place",
                                             "--no-backup", "--list-beside", "songs"};
  EXPECT_EQ(run_vandrel(dir, in_place).exit_code, 5);
  EXPECT_EQ(read_file(dir / "songs/a.mod"), read_file(dir / "expected-a.mod"));
  ProcessOptions options;
  options.working_dir = dir / "elsewhere";
  keep_state_beside(dir, &options);
  const ProcessResult again = run_built(
      VANDREL_BINARY,
      {"--batch", "../list.ini", "--in-place", "--no-backup", "--list-beside", "../songs"},
      options);
  EXPECT_NE(again.out.find(" - done before: 3\n"), std::string::npos) << again.out << again.err;
  EXPECT_EQ(read_file(dir / "songs/a.mod"), read_file(dir / "expected-a.mod"));
  EXPECT_EQ(read_file(dir / "songs/b.mod"), read_file(dir / "expected-b.mod"));
}

// A signal pinned at the given call of a system call, by strace.
struct Interruption {
  const char* what;
  Target target;
  std::string calls;
  int when;
  int signal;
  bool leaves_temporary = false;  // killed with a temporary file named
  // `when` counts from the first of `calls` made after the last rename of
  // a module, as a traced run of the same tree finds it.
  bool after_renames = false;
};

// strace writing the calls `calls` of a run, and of the processes it
// starts, to `log`, each string argument whole.
std::vector<std::string> traced(const std::string& calls, const fs::path& log) {
  return {"strace", "-f", "-qq", "-s", "4096", "-o", log.string(), "-e", "trace=" + calls};
}

// One system call as strace logged it.
struct TracedCall {
  std::string name;
  std::string arguments;  // as strace shows them, between the parentheses
  long long result = 0;
};

// The calls in `log`, as strace -f writes it, in the order they ended: a
// call cut into "<unfinished ...>" and "<... resumed>" (by another
// thread's call meanwhile) is whole where it resumed.
std::vector<TracedCall> traced_calls(const fs::path& log) {
  const std::regex whole(R"(^(\d+) +(\w+)\((.*)\) += (-?\d+).*$)");
  const std::regex begun(R"(^(\d+) +(\w+)\((.*) <unfinished \.\.\.>$)");
  const std::regex resumed(R"(^(\d+) +<\.\.\. (\w+) resumed>(.*)\) += (-?\d+).*$)");
  std::map<std::string, std::string> begun_by_process;
  std::vector<TracedCall> calls;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_match(line, match, whole)) {
      calls.push_back({match[2], match[3], std::stoll(match[4])});
    } else if (std::regex_match(line, match, begun)) {
      begun_by_process[match[1]] = match[3];
    } else if (std::regex_match(line, match, resumed)) {
      calls.push_back(
          {match[2], begun_by_process[match[1]] + match[3].str(), std::stoll(match[4])});
    }
  }
  return calls;
}

// True when `call` is one of the comma-separated `names`.
bool is_one_of(const TracedCall& call, const std::string& names) {
  return ("," + names + ",").find("," + call.name + ",") != std::string::npos;
}

// The number of the first call of `name` after the last rename among
// `calls`, counting the calls of `name`, as strace's "when" counts each
// call apart; 0 when there is none.
int first_after_last_rename(const std::vector<TracedCall>& calls, const std::string& name) {
  std::size_t last_rename = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (is_one_of(calls[i], kRenames)) last_rename = i;
  }
  int counted = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name != name) continue;
    ++counted;
    if (i > last_rename) return counted;
  }
  return 0;
}

// How many modules of the tree keep a backup in place: those that convert,
// the read-only one among them, whose replacement alone fails.
int tree_backups() {
  return static_cast<int>(
      std::count_if(tree_modules().begin(), tree_modules().end(), [](const TreeModule& module) {
        return !module.bytes.empty() && module.out_dir_status == 0;
      }));
}

// With one job, the modules of the tree make one group. In place, each
// module in turn gets its journal lines, its backup (a link beside it, or
// a copy elsewhere, made under a temporary name), its line in the record,
// and its new content under a temporary name (two links a module beside
// it: the backup, then the new file's name). Then the group is flushed
// (syncfs, else fsync of each file and fdatasync of each link), then the
// journal (fdatasync) and the record; then the copies are renamed to their
// names, then the modules, each set of folders flushed after its renames;
// then the journal's lines that the modules are done. Into a folder, one
// rename each. strace counts each call of a set apart.
const Interruption kInterruptions[] = {
    {"SIGINT at the rename of the first output", Target::OutputDir, kRenames, 1, SIGINT},
    {"SIGTERM at the rename of the fourth output", Target::OutputDir, kRenames, 4, SIGTERM},
    {"SIGKILL at the rename of the second output", Target::OutputDir, kRenames, 2, SIGKILL, true},
    {"SIGTERM at the rename of the first module", Target::Backup, kRenames, 1, SIGTERM},
    {"SIGINT at the rename of the third module", Target::Backup, kRenames, 3, SIGINT},
    // The first fdatasync flushes a link, or after syncfs, the journal.
    {"SIGTERM while the group is flushed", Target::Backup, "fdatasync", 1, SIGTERM},
    {"SIGKILL while the group is flushed", Target::Backup, "fdatasync", 1, SIGKILL, true},
    {"SIGKILL at the link of the third backup", Target::Backup, "link,linkat", 5, SIGKILL, true},
    {"SIGKILL at the rename of the second module after its backup", Target::Backup, kRenames, 2,
     SIGKILL, true},
    {"SIGINT at the rename of the second backup", Target::CopiedBackup, kRenames, 2, SIGINT},
    {"SIGKILL at the rename of the second backup", Target::CopiedBackup, kRenames, 2, SIGKILL,
     true},
    {"SIGKILL at the rename of the second module after its backup", Target::CopiedBackup, kRenames,
     tree_backups() + 2, SIGKILL, true},
    // After the group's flush, the journal's, then the record's.
    {"SIGINT while the journal is flushed", Target::NoBackup, "fdatasync", 1, SIGINT},
    {"SIGTERM at the rename of the third module", Target::NoBackup, kRenames, 3, SIGTERM},
    {"SIGKILL at the rename of the second module", Target::NoBackup, kRenames, 2, SIGKILL, true},
    // Every module renamed over, none journaled as done.
    {"SIGKILL before the first module is recorded as done", Target::NoBackup, "write", 1, SIGKILL,
     false, true},
};

class BatchInterrupted : public ::testing::TestWithParam<Interruption> {};

TEST_P(BatchInterrupted, TheRerunConvertsEveryModuleExactlyOnce) {
  const Interruption& c = GetParam();
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = why_no_unprivileged_runs(); !why.empty()) GTEST_SKIP() << why;
  Tree tree;
  if (const std::string why = tree.why_not(c.target); !why.empty()) GTEST_SKIP() << why;
  std::vector<std::string> args = tree.args(c.target);
  args.insert(args.end(), {"--jobs", "1", "modules"});
  Interruption at = c;
  if (c.after_renames) {
    // The same run over a tree of its own, traced to find the call.
    Tree traced_tree;
    const fs::path log = traced_tree / "calls.log";
    ASSERT_EQ(traced_tree.batch(args, traced(c.calls + "," + kRenames, log)).exit_code, 7);
    const int first = first_after_last_rename(traced_calls(log), c.calls);
    ASSERT_GT(first, 0) << "no call of " << c.calls << " after the renames";
    at.when = first + c.when - 1;
  }
  const ProcessResult stopped = tree.batch(args, pinned(at.calls, at.when, at.signal));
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

// A run killed among many jobs, its journal cut inside a line as a kill
// leaves it: the rerun removes only the temporary files the killed run
// recorded, before any job starts, so that no job's own temporary goes and
// no file of the user's does, whatever its name.
TEST(BatchTemporaries, ARerunRemovesOnlyWhatTheKilledRunRecorded) {
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  for (const Target target : {Target::NoBackup, Target::Backup, Target::OutputDir}) {
    SCOPED_TRACE(target_name(target));
    Collection songs(96);
    const std::vector<std::string> planted = {"songs/a/.vandrel-backup", "songs/a/.vandrel-ABC123",
                                              "songs/b/.vandrel-config", "one/.vandrel-XYZ789"};
    for (const std::string& name : planted) songs.dir().write(name, std::string("mine\n"));
    std::vector<std::string> args = target_args(target);
    args.insert(args.end(), {"--jobs", "32"});
    const ProcessResult killed = songs.batch("one", args, pinned(kRenames, 2, SIGKILL));
    EXPECT_EQ(killed.term_signal, SIGKILL) << killed.err;
    const fs::path journal =
        songs.dir() / (target == Target::NoBackup ? "one/.vandrel-journal"
                       : target == Target::Backup ? "one/backup/.vandrel-journal"
                                                  : "one/out/.vandrel-journal");
    {
      std::ofstream cut(journal, std::ios::app | std::ios::binary);
      cut << "writing /cut/off/in the mid";
    }
    const ProcessResult rerun = songs.batch("one", args);
    EXPECT_EQ(rerun.exit_code, 0) << rerun.err;
    EXPECT_NE(rerun.out.find(" - refused: 0\n"), std::string::npos) << rerun.out;
    if (target != Target::OutputDir) {
      EXPECT_EQ(songs.conversions(), songs.each(1));
    }
    for (const std::string& name : planted) {
      EXPECT_EQ(read_file(songs.dir() / name), tools::Bytes({'m', 'i', 'n', 'e', '\n'})) << name;
    }
    std::vector<std::string> left;
    for (const std::string& path : leftover_temporaries(songs.dir().path())) {
      if (std::find(planted.begin(), planted.end(), path) == planted.end()) left.push_back(path);
    }
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

// The calls of a group's steps, a kill at any one of which the groups
// below are tried with: the journal's lines and the new files' bytes, the
// links, the flushes and the renames.
const char* const kGroupCalls[] = {"write", "linkat", "syncfs", "fsync", "fdatasync", "renameat"};

std::string joined(std::span<const char* const> names) {
  std::string text;
  for (const char* name : names) text += (text.empty() ? "" : ",") + std::string(name);
  return text;
}

// The journal of a run of `target` started from one/, and the record of
// runs in place in the state folder.
fs::path journal_of(const Collection& songs, Target target) {
  return songs.dir() /
         (target == Target::Backup ? "one/backup/.vandrel-journal" : "one/.vandrel-journal");
}
fs::path record_of(const Collection& songs) {
  for (const fs::directory_entry& entry :
       fs::directory_iterator(songs.dir().state_home() / "vandrel")) {
    if (entry.path().filename().string().starts_with("in-place-")) return entry.path();
  }
  return {};
}

// Runs in place over 96 modules from one/ (two groups with one job),
// killed in a group and run again.
class BatchGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  }

  // The arguments of a run of `target` with `jobs` jobs.
  static std::vector<std::string> args(Target target, const char* jobs) {
    std::vector<std::string> all = target_args(target);
    all.insert(all.end(), {"--jobs", jobs});
    return all;
  }

  // The calls of `calls` that a run of `args` makes.
  std::vector<TracedCall> traced_run(const std::vector<std::string>& args,
                                     const std::string& calls) {
    songs_.reset();
    const fs::path log = songs_.dir() / "calls.log";
    EXPECT_EQ(songs_.batch("one", args, traced(calls, log)).exit_code, 0);
    return traced_calls(log);
  }

  // Kills a run of `target` with `args` at the `when`th call of `call`
  // (one of several jobs may make fewer and end), lets `lose` take what a
  // power cut would, then runs it again. The kill leaves each module its
  // original or its conversion, and where it is converted, its original in
  // its backup; the rerun converts each one once, keeps each original and
  // leaves no temporary file.
  void kill_and_rerun(Target target, const std::vector<std::string>& args, const std::string& call,
                      int when, const std::function<void()>& lose = nullptr) {
    SCOPED_TRACE("seed " + std::to_string(seed_) + ", killed at " + call + " " +
                 std::to_string(when));
    songs_.reset();
    const ProcessResult killed = songs_.batch("one", args, pinned(call, when, SIGKILL));
    if (killed.term_signal != SIGKILL) {
      EXPECT_TRUE(!lose && args.back() != std::string("1")) << "not killed: " << killed.err;
      EXPECT_EQ(killed.exit_code, 0) << killed.err;
    }
    if (lose) lose();
    const std::map<std::string, int> backups = songs_.conversions("one/backup");
    for (const auto& [name, times] : songs_.conversions()) {
      EXPECT_TRUE(times == 0 || times == 1) << name << " holds neither its original nor its "
                                            << "conversion";
      if (target == Target::Backup && times == 1) {
        EXPECT_EQ(backups.at(name), 0) << name << " was replaced without its original kept";
      }
    }
    const ProcessResult rerun = songs_.batch("one", args);
    EXPECT_EQ(rerun.exit_code, 0) << rerun.err;
    EXPECT_EQ(songs_.conversions(), songs_.each(1));
    if (target == Target::Backup) {
      EXPECT_EQ(songs_.conversions("one/backup"), songs_.each(0));
    }
    EXPECT_EQ(leftover_temporaries(songs_.dir().path()), std::vector<std::string>{});
  }

  Collection songs_{96};
  const unsigned seed_ = std::random_device()();
  std::mt19937 random_{seed_};
};

// Killed at a call of a group's steps chosen at random among those that a
// traced run makes, with one job and with three (a group each).
TEST_F(BatchGroups, AKillAnywhereInAGroupLeavesEachModuleConvertedOnce) {
  for (const Target target : {Target::NoBackup, Target::Backup}) {
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(target_name(target) + " with --jobs " + jobs);
      const std::vector<TracedCall> calls = traced_run(args(target, jobs), joined(kGroupCalls));
      ASSERT_FALSE(calls.empty());
      for (int trial = 0; trial < 3; ++trial) {
        const std::size_t chosen =
            std::uniform_int_distribution<std::size_t>(0, calls.size() - 1)(random_);
        const std::string& name = calls[chosen].name;
        const auto before = calls.begin() + static_cast<std::ptrdiff_t>(chosen) + 1;
        kill_and_rerun(target, args(target, jobs), name,
                       static_cast<int>(std::count_if(calls.begin(), before, [&](const auto& call) {
                         return call.name == name;
                       })));
      }
    }
  }
}

// Where each group's flush begins in a traced run of one job: the call
// (its name, and its number among those of its name) that flushes first in
// the first group and in the second. The second group is the one whose
// modules are journaled after the first group's renames.
std::vector<std::pair<std::string, int>> group_flushes(const std::vector<TracedCall>& calls) {
  std::vector<std::pair<std::string, int>> flushes;
  std::map<std::string, int> made;
  bool renamed = false;
  bool staging = true;
  for (const TracedCall& call : calls) {
    const int number = ++made[call.name];
    if (is_one_of(call, "syncfs,fsync,fdatasync") && staging) {
      flushes.emplace_back(call.name, number);
      staging = false;
    }
    if (is_one_of(call, kRenames)) renamed = true;
    if (renamed && call.name == "write" && call.arguments.find("\"writing ") != std::string::npos) {
      renamed = false;
      staging = true;
    }
  }
  return flushes;
}

// Where the lines of `word` begin in a journal or a record.
std::size_t first_line_of(const fs::path& path, const std::string& word) {
  const tools::Bytes bytes = read_file(path);
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.find("\n" + word + " ");
  return at == std::string::npos ? text.size() : at + 1;
}

// What a power cut leaves of a run killed as a group's flush began: any
// part of what the run wrote since its last flush may be lost. The journal
// and the record of runs in place are cut anywhere after what the last
// flush kept (`kept_journal` and `kept_record` bytes); a temporary whose
// journal line is lost is lost too, one whose line is kept is gone, cut to
// half its bytes or whole; a backup link of a module not replaced is gone
// or kept.
void cut_power(const Collection& songs, Target target, std::size_t kept_journal,
               std::size_t kept_record, std::mt19937& random) {
  const auto cut_after = [&](const fs::path& path, std::size_t kept) {
    const std::size_t size = static_cast<std::size_t>(fs::file_size(path));
    fs::resize_file(path,
                    std::uniform_int_distribution<std::size_t>(std::min(kept, size), size)(random));
  };
  const fs::path journal = journal_of(songs, target);
  cut_after(journal, kept_journal);
  cut_after(record_of(songs), kept_record);
  const tools::Bytes kept_bytes = read_file(journal);
  const std::string kept_text(kept_bytes.begin(), kept_bytes.end());
  std::uniform_int_distribution<int> three(0, 2);
  for (const std::string& path : leftover_temporaries(songs.dir().path())) {
    const fs::path temporary = songs.dir() / path;
    const bool named =
        kept_text.find(fs::weakly_canonical(temporary).string() + "\n") != std::string::npos;
    const int fate = named ? three(random) : 0;
    if (fate == 0) fs::remove(temporary);
    if (fate == 1) fs::resize_file(temporary, fs::file_size(temporary) / 2);
  }
  for (const auto& [name, times] : songs.conversions()) {
    const fs::path backup = songs.dir() / ("one/backup/" + name);
    if (times == 0 && fs::exists(backup) && three(random) == 0) fs::remove(backup);
  }
}

// Killed as a group's flush begins, the first group's or the second's, then
// cut off as a power failure would leave it (see cut_power).
TEST_F(BatchGroups, APowerCutBeforeAFlushLeavesEachModuleConvertedOnce) {
  for (const Target target : {Target::NoBackup, Target::Backup}) {
    SCOPED_TRACE(target_name(target));
    const std::vector<std::pair<std::string, int>> flushes =
        group_flushes(traced_run(args(target, "1"), "write,syncfs,fsync,fdatasync," + kRenames));
    ASSERT_GE(flushes.size(), 2u) << "not two groups";
    for (std::size_t group = 0; group < 2; ++group) {
      for (int trial = 0; trial < 3; ++trial) {
        // Before the second group's flush, the first group's lines were on
        // the disk before its renames. The journal's heading is kept: a
        // journal cut within it is refused as damaged.
        kill_and_rerun(target, args(target, "1"), flushes[group].first, flushes[group].second, [&] {
          const std::size_t kept_journal =
              first_line_of(journal_of(songs_, target), group == 0 ? "writing" : "done");
          const std::size_t kept_record =
              group == 0 ? 0 : first_line_of(record_of(songs_), "wrote");
          cut_power(songs_, target, kept_journal, kept_record, random_);
        });
      }
    }
  }
}

// Each module's new file, and with a backup each backup, is flushed to
// the disk after it is made and before the module is renamed over: by
// syncfs of the group, or by its own flush. Where syncfs serves, one
// flush serves many modules.
TEST_F(BatchGroups, EachGroupIsFlushedBeforeItsModulesAreReplaced) {
  const std::regex temporary_name(R"re("(\.vandrel-[A-Za-z0-9]{6})")re");
  const std::regex backup_name(R"re("(backup/[ab]/[0-9]+\.mod)")re");
  for (const Target target : {Target::NoBackup, Target::Backup}) {
    SCOPED_TRACE(target_name(target));
    const std::vector<TracedCall> calls =
        traced_run(args(target, "1"), "openat,linkat,syncfs,fsync,fdatasync," + kRenames);
    // By file (a temporary's name, or a backup's path): where it was made,
    // and where it was flushed by a flush of its own.
    std::map<std::string, std::size_t> made;
    std::map<std::string, std::size_t> flushed;
    std::map<long long, std::string> file_of;  // by descriptor
    std::vector<std::size_t> whole;            // where syncfs flushed everything
    std::size_t renames = 0;
    std::size_t flushes = 0;
    const auto covered = [&](const std::string& file, std::size_t before) {
      const auto own = flushed.find(file);
      return made.contains(file) &&
             ((own != flushed.end() && own->second > made.at(file) && own->second < before) ||
              std::any_of(whole.begin(), whole.end(),
                          [&](std::size_t at) { return at > made.at(file) && at < before; }));
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const TracedCall& call = calls[i];
      std::smatch temporary;
      std::smatch backup;
      const bool names_temporary = std::regex_search(call.arguments, temporary, temporary_name);
      const bool names_backup = std::regex_search(call.arguments, backup, backup_name);
      const long long first = std::atoll(call.arguments.c_str());
      if (call.name == "linkat" && names_temporary) {
        made[temporary[1]] = i;
        file_of[first] = temporary[1];
      } else if (call.name == "linkat" && names_backup) {
        made[backup[1]] = i;
      } else if (call.name == "openat" && (names_temporary || names_backup) && call.result >= 0) {
        const std::string file = names_temporary ? temporary[1].str() : backup[1].str();
        if (names_temporary) made[file] = i;
        file_of[call.result] = file;
      } else if (call.name == "syncfs") {
        whole.push_back(i);
        ++flushes;
      } else if (is_one_of(call, "fsync,fdatasync")) {
        if (file_of.contains(first)) flushed[file_of.at(first)] = i;
        ++flushes;
      } else if (is_one_of(call, kRenames) && names_temporary) {
        ++renames;
        EXPECT_TRUE(covered(temporary[1], i)) << temporary[1] << " renamed over, not flushed";
        std::smatch module;
        if (target == Target::Backup &&
            std::regex_search(call.arguments, module, std::regex(R"re("([0-9]+)\.mod"$)re"))) {
          const std::string kept = std::string("backup/") +
                                   (std::stoi(module[1]) % 2 == 0 ? "a/" : "b/") + module[1].str() +
                                   ".mod";
          EXPECT_TRUE(covered(kept, i))
              << kept << ": its module was replaced before it was flushed";
        }
      }
    }
    EXPECT_EQ(renames, songs_.size());
    if (!whole.empty()) {
      EXPECT_LT(flushes, renames) << "not one flush for a group";
    }
  }
}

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
  keep_state_beside(dir, &options);
  fs::remove_all(dir / "out");
#ifdef _WIN32
  GTEST_SKIP() << "script gives a run a terminal on POSIX systems; a console window cannot be "
                  "made for a run under wine";
#endif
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
