// Writes the behaviour transcript on standard output: every mode of the
// vandrel command, and the library's convert and inspect, run on the files
// of transcript_fixtures.h; for each run its command line, exit status,
// both streams and the files it wrote, in one text that two builds of the
// same behaviour give byte for byte. check_transcript.sh compares it with
// expected.txt. Runs go through VANDREL_TEST_WRAPPER, as the end-to-end
// tests' do.
//
// What would differ between machines is written in a stable form. Every
// run works in a fresh scratch folder on relative paths; where a message,
// a report or the journal shows the folder's own path (as given, or with
// its links resolved), it becomes <scratch>, as `sed "s|$SCRATCH|<scratch>|g"`
// would (each report line's run time becomes <time>). Of the batch journal only each
// record's step, module and last field (a content hash) are shown, sorted
// by module: the other fields are devices, inodes, sizes and times, and
// modules run in parallel. Written files are shown as their length and
// FNV-1a hash, reports as their text.
#include <algorithm>
#include <cctype>
#include <array>
#include <atomic>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "transcript_fixtures.h"
#include "transcript_text.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

enum class Program { kVandrel, kLibraryClient };

// A file made a copy of another (`copy_of`) or removed (no `copy_of`).
struct FileChange {
  std::string path;
  std::string copy_of;
};

struct Run {
  std::vector<std::string> args;
  std::vector<std::string> shown = {};  // files and folders shown after the run
  std::string stdin_file = {};          // fed on standard input when not empty
  bool module_on_stdout = false;        // standard output shown as its content line
  Program program = Program::kVandrel;
  std::vector<FileChange> changes = {};  // made before the run
};

// The runs of a group in order depend on those before them; all other
// runs are independent of each other and run side by side.
struct Group {
  std::string title;
  std::vector<Run> runs;
  bool in_order = false;
};

Run library_run(const std::string& module, const std::string& list) {
  return {{module, list}, {}, {}, false, Program::kLibraryClient};
}

std::vector<Run> command_line_runs() {
  return {{{"--help"}},
          {{"--version"}},
          {{}},
          {{"--frobnicate", "a", "b", "c"}},
          {{"examples/demo.mod", "out/two-operands.mod"}},
          {{"examples/demo.mod", "out/four-operands.mod", "examples/copy.ini", "extra"},
           {"out/four-operands.mod"}},
          {{"--info"}},
          {{"--check", "examples/demo.mod"}},
          {{"--json", "examples/demo.mod", "out/json.mod", "examples/copy.ini"}, {"out/json.mod"}},
          {{"--health-only", "examples/demo.mod"}},
          {{"--info", "--check", "examples/demo.mod"}},
          {{"--jobs", "2", "examples/demo.mod", "out/jobs.mod", "examples/copy.ini"}},
          {{"--batch", "examples/copy.ini", "tree"}},
          {{"--batch", "examples/copy.ini", "--in-place", "tree"}},
          {{"--batch", "examples/copy.ini", "--output-dir", "conv", "--jobs", "0", "tree"}}};
}

std::string stem(const std::string& name) { return fs::path(name).stem().string(); }

std::vector<Run> example_runs() {
  std::vector<Run> runs;
  for (const std::string& list : example_lists()) {
    const std::string output = "out/demo-" + stem(list) + ".mod";
    runs.push_back({{"examples/demo.mod", output, "examples/" + list}, {output}});
  }
  runs.push_back({{"-q", "examples/demo.mod", "out/demo-quiet.mod", "examples/double-rate.ini"},
                  {"out/demo-quiet.mod"}});
  runs.push_back(
      {{"--quiet", "--", "examples/demo.mod", "out/demo-dashes.mod", "examples/double-rate.ini"},
       {"out/demo-dashes.mod"}});
  // In place: the copy made above becomes its conversion.
  runs.push_back({{"out/demo-copy.mod", "out/demo-copy.mod", "examples/double-rate.ini"},
                  {"out/demo-copy.mod"}});
  runs.push_back({{"examples/demo.mod", "-", "examples/double-rate.ini"}, {}, {}, true});
  runs.push_back({{"-", "-", "examples/retune-and-swap.ini"}, {}, "examples/demo.mod", true});
  runs.push_back({{"-", "out/demo-stdin.mod", "examples/double-rate.ini"},
                  {"out/demo-stdin.mod"},
                  "examples/demo.mod"});
  runs.push_back({{"--check", "-", "examples/retune-and-swap.ini"}, {}, "examples/demo.mod"});
  return runs;
}

std::vector<Run> check_runs() {
  const std::string demo = "examples/demo.mod", list = "examples/double-rate.ini";
  return {{{"--check", demo, list}},
          {{"--check", "-q", demo, list}},
          {{"--check", "--json", demo, list}},
          {{"--check", demo, "out/check.mod", list}, {"out/check.mod"}},
          {{"--check", "--json", demo, "out/check.mod", list}, {"out/check.mod"}},
          {{"--check", demo, "missing/check.mod", list}},
          {{"--check", "--json", demo, "missing/check.mod", list}},
          {{"--check", demo, "lists/clamp-high.ini"}},
          {{"--check", "--json", demo, "lists/notes.ini"}},
          {{"--check", "--json", demo, "lists/errors-and-warnings.ini"}},
          {{"--check", "--json", "bad/random.bin", list}},
          {{"--check", "--json", demo, "nothing.ini"}}};
}

// Each layout converted by each kind of list, then checked.
std::vector<Run> module_runs() {
  std::vector<Run> runs;
  for (const FixtureModule& module : fixture_modules()) {
    const std::string name = stem(module.path);
    for (const std::string& list :
         std::vector<std::string>{"lists/octave.ini", module.drop_list, "lists/clamp-high.ini",
                                  "lists/clamp-low.ini", "lists/notes.ini"}) {
      const std::string output = "out/" + name + "-" + stem(list) + ".mod";
      runs.push_back({{module.path, output, list}, {output}});
    }
    runs.push_back({{"--check", module.path, module.mix_list}});
    runs.push_back({{"--check", module.path, module.drop_list}});
    runs.push_back({{"--check", "--json", module.path, "lists/octave.ini"}});
  }
  // The notes method: where it clamps, and where the players' limits catch it.
  for (const auto& [module, list] :
       std::vector<std::array<std::string, 2>>{{"modules/mk.mod", "lists/notes-clamp.ini"},
                                               {"modules/limits.mod", "lists/players-b3.ini"},
                                               {"modules/limits.mod", "lists/players-b0.ini"}}) {
    const std::string output = "out/" + stem(module) + "-" + stem(list) + ".mod";
    runs.push_back({{module, output, list}, {output}});
    runs.push_back({{"--check", "--json", module, list}});
  }
  return runs;
}

std::vector<std::string> concatenated(std::vector<std::string> first,
                                      const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::vector<Run> info_runs() {
  std::vector<std::string> modules = {"examples/demo.mod"};
  for (const FixtureModule& module : fixture_modules()) modules.push_back(module.path);
  const std::vector<std::string> all = concatenated(modules, bad_files());
  return {{concatenated({"--info"}, all)},
          {concatenated({"--info", "--json"}, all)},
          {concatenated({"--info", "--health-only"}, all)},
          {concatenated({"--info", "--json", "--health-only"}, all)},
          {{"--info", "tree", "missing.mod"}},
          {concatenated({"--info"}, neighbour_paths())},
          {concatenated({"--info", "--json"}, neighbour_paths())}};
}

std::vector<Run> failure_runs() {
  std::vector<Run> runs;
  for (const std::string& file : bad_files()) {
    const std::string output = "out/bad-" + stem(file) + ".mod";
    runs.push_back({{file, output, "examples/copy.ini"}, {output}});
  }
  for (const char* list : {"near-miss", "missing-key", "out-of-range", "base-out-of-range", "traps",
                           "errors-and-warnings", "missing-section", "empty", "channel-beyond",
                           "bad-method", "bytes"}) {
    const std::string output = "out/list-" + std::string(list) + ".mod";
    runs.push_back({{"modules/mk.mod", output, "lists/" + std::string(list) + ".ini"}, {output}});
  }
  runs.push_back(
      {{"modules/mk.mod", "out/many-notes.mod", "lists/many-notes.ini"}, {"out/many-notes.mod"}});
  runs.push_back({{"-q", "modules/mk.mod", "out/quiet-errors.mod", "lists/errors-and-warnings.ini"},
                  {"out/quiet-errors.mod"}});
  runs.push_back({{"-q", "modules/mk.mod", "out/quiet-traps.mod", "lists/traps.ini"},
                  {"out/quiet-traps.mod"}});
  // A module given as the list, also where OUTPUT and ORDERS look swapped.
  runs.push_back(
      {{"modules/mk.mod", "out/module-list.mod", "examples/demo.mod"}, {"out/module-list.mod"}});
  runs.push_back({{"examples/demo.mod", "examples/copy.ini", "modules/mk.mod"},
                  {"examples/copy.ini", "modules/mk.mod"}});
  runs.push_back({{"--check", "modules/mk.mod", "examples/demo.mod"}});
  for (const auto& [source, output, list] : std::vector<std::array<std::string, 3>>{
           {"examples/demo.mod", "out/no-list.mod", "nothing.ini"},
           {"examples/demo.mod", "out/absolute-list.mod", "/no/such/list.ini"},
           {"examples/demo.mod", "out/folder-list.mod", "lists"},
           {"missing.mod", "out/missing-source.mod", "examples/copy.ini"},
           {"modules", "out/folder-source.mod", "examples/copy.ini"}}) {
    runs.push_back({{source, output, list}, {output}});
  }
  runs.push_back({{"examples/demo.mod", "missing/out.mod", "examples/copy.ini"}, {"missing"}});
  runs.push_back({{"examples/demo.mod", "out", "examples/copy.ini"}});
  runs.push_back({{"examples/demo.mod", "examples/demo.mod/x.mod", "examples/copy.ini"}});
  return runs;
}

std::vector<Run> batch_runs() {
  const std::string list = "examples/double-rate.ini";
  Run changed = {
      {"--batch", list, "--output-dir", "conv", "--report", "reports/changed.jsonl", "collection"},
      {"reports/changed.jsonl", "conv"}};
  // A module and an output changed since the run that converted them.
  changed.changes = {{"collection/a/one.mod", "modules/6chn.mod"}, {"conv/b/mod.untagged", ""}};
  return {
      {{"--batch", list, "--dry-run", "--report", "reports/dry.jsonl", "--output-dir", "conv",
        "collection"},
       {"reports/dry.jsonl", "conv"}},
      {{"--batch", list, "--output-dir", "conv", "--report", "reports/conv.jsonl", "collection"},
       {"reports/conv.jsonl", "conv"}},
      // The same command again: everything is done before.
      {{"--batch", list, "--output-dir", "conv", "--report", "reports/again.jsonl", "collection"},
       {"reports/again.jsonl"}},
      changed,
      // A journal made with another list.
      {{"--batch", "lists/clamp-high.ini", "--output-dir", "conv", "collection"}},
      {{"--batch", list, "--output-dir", "conv-all", "--all-files", "--jobs", "2", "--quiet",
        "collection"},
       {"conv-all"}},
      {{"--batch", list, "--output-dir", "conv-one", "collection/a/DEMO.MOD",
        "collection/b/notes.txt"},
       {"conv-one"}},
      {{"--batch", list, "--output-dir", "conv-missing", "collection", "missing"},
       {"conv-missing"}},
      {{"--batch", "lists/out-of-range.ini", "--output-dir", "conv-bad", "collection"},
       {"conv-bad"}},
      {{"--batch", "nothing.ini", "--output-dir", "conv-bad", "collection"}, {"conv-bad"}},
      {{"--batch", list, "--output-dir", "inplace/inside", "inplace"}, {"inplace/inside"}},
      {{"--batch", "lists/clamp-high.ini", "--in-place", "--backup", "backup", "--report",
        "reports/inplace.jsonl", "inplace"},
       {"reports/inplace.jsonl", "inplace", "backup"}},
      {{"--batch", "examples/retune-and-swap.ini", "--in-place", "--no-backup", "nobackup"},
       {"nobackup", ".vandrel-journal"}},
      {{"--batch", "examples/copy.ini", "--dry-run", "--all-files", "--report",
        "reports/neighbours.jsonl", "--output-dir", "conv-neighbours", "neighbours", "bad"},
       {"reports/neighbours.jsonl"}}};
}

std::vector<Run> library_runs() {
  return {library_run("examples/demo.mod", "examples/double-rate.ini"),
          library_run("examples/demo.mod", "examples/retune-and-swap.ini"),
          library_run("modules/mk.mod", "lists/clamp-high.ini"),
          library_run("modules/6chn.mod", "lists/drop6.ini"),
          library_run("modules/untagged.mod", "lists/notes.ini"),
          library_run("modules/flt8.mod", "lists/notes.ini"),
          library_run("modules/hidden.mod", "lists/octave.ini"),
          library_run("modules/pt36.mod", "lists/octave.ini"),
          library_run("modules/damaged.mod", "lists/octave.ini"),
          library_run("modules/truncated.mod", "lists/octave.ini"),
          library_run("modules/mk.mod", "lists/errors-and-warnings.ini"),
          library_run("modules/mk.mod", "lists/many-notes.ini"),
          library_run("modules/limits.mod", "lists/players-b3.ini"),
          library_run("modules/limits.mod", "lists/players-b0.ini"),
          library_run("modules/mk.mod", "examples/demo.mod"),
          library_run("bad/random.bin", "examples/copy.ini"),
          library_run("bad/zeros.bin", "examples/copy.ini")};
}

// `text` with the scratch folder's path, in each spelling, as <scratch>.
std::string stable(std::string text, const ScratchDir& dir) {
  std::vector<std::string> spellings = {shown_path(dir.path())};
  std::error_code ec;
  const fs::path canonical = fs::canonical(dir.path(), ec);
  if (!ec) spellings.push_back(shown_path(canonical));
  for (const std::string& spelling : spellings) {
    for (std::size_t at; (at = text.find(spelling)) != std::string::npos;) {
      text.replace(at, spelling.size(), "<scratch>");
    }
  }
  return text;
}

// A report's lines with the time each run started ("run":"2027-01-02T...Z")
// as <time>: the only member that differs from one recording to the next.
std::string without_run_times(std::string text) {
  static constexpr std::string_view kRun = "\"run\":\"";
  for (std::size_t at = 0; (at = text.find(kRun, at)) != std::string::npos;) {
    at += kRun.size();
    const std::size_t end = text.find('"', at);
    if (end == std::string::npos) break;
    text.replace(at, end - at, "<time>");
  }
  return text;
}

std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find(' ') == std::string::npos) return arg;
  return "'" + arg + "'";
}

std::string command_line(const Run& run) {
  std::string line = run.program == Program::kVandrel ? "$ vandrel" : "$ library_client";
  for (const std::string& arg : run.args) line += " " + quoted(arg);
  if (!run.stdin_file.empty()) line += " < " + run.stdin_file;
  return line + "\n";
}

// `text` with the random letters of each temporary file's name
// (".vandrel-" and six) as <random>.
std::string without_temporary_letters(std::string text) {
  static constexpr std::string_view kPrefix = ".vandrel-";
  for (std::size_t at = 0; (at = text.find(kPrefix, at)) != std::string::npos;) {
    at += kPrefix.size();
    std::size_t end = at;
    while (end < text.size() && end - at < 6 &&
           std::isalnum(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    if (end - at == 6) text.replace(at, 6, "<random>");
  }
  return text;
}

// The journal's records by module, each as its step, module and hash (or
// the temporary file it names).
std::string journal_text(const std::string& content, const ScratchDir& dir) {
  std::istringstream lines(without_temporary_letters(stable(content, dir)));
  std::string header;
  std::getline(lines, header);
  std::vector<std::pair<std::string, std::string>> records;  // module, record
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream words(line);
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.size() < 3) {
      records.emplace_back("", line + "  [not a record]");
      continue;
    }
    records.emplace_back(fields[1], fields[0] + " " + fields[1] + " " + fields.back());
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text = header + "\n";
  for (const auto& record : records) text += record.second + "\n";
  return escaped_lines(text);
}

std::string file_text(const fs::path& path, const std::string& name, const ScratchDir& dir) {
  const tools::Bytes bytes = read_file(path);
  const std::string content(bytes.begin(), bytes.end());
  if (path.filename() == ".vandrel-journal") {
    return "--- journal " + name + ":\n" + journal_text(content, dir);
  }
  if (path.extension() == ".jsonl") {
    return "--- file " + name + ":\n" + escaped_lines(without_run_times(stable(content, dir)));
  }
  return "--- file " + name + ": " + content_line(bytes) + "\n";
}

// What `name` below the scratch folder holds now: a file's content, or
// every file below a folder, in name order.
std::string shown_entry(const std::string& name, const ScratchDir& dir) {
  const fs::path path = dir / name;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return "--- " + name + ": absent\n";
  if (!fs::is_directory(path)) return file_text(path, name, dir);
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), dir.path()).string());
  }
  std::sort(names.begin(), names.end());
  std::string text = "--- folder " + name + ": " + std::to_string(names.size()) + " files\n";
  for (const std::string& file : names) text += file_text(dir / file, file, dir);
  return text;
}

std::string stream_text(const char* name, const std::string& content, const ScratchDir& dir) {
  if (content.empty()) return std::string("--- ") + name + ": empty\n";
  return std::string("--- ") + name + ":\n" + escaped_lines(stable(content, dir));
}

// Makes `change`, and says so as a shell command would.
std::string made(const FileChange& change, const ScratchDir& dir) {
  if (change.copy_of.empty()) {
    fs::remove(dir / change.path);
    return "$ rm " + change.path + "\n";
  }
  fs::copy_file(dir / change.copy_of, dir / change.path, fs::copy_options::overwrite_existing);
  return "$ cp " + change.copy_of + " " + change.path + "\n";
}

std::string transcript_of(const Run& run, const ScratchDir& dir) {
  std::string text;
  for (const FileChange& change : run.changes) text += made(change, dir);
  ProcessOptions options;
  if (!run.stdin_file.empty()) {
    const tools::Bytes input = read_file(dir / run.stdin_file);
    options.stdin_pipe = std::string(input.begin(), input.end());
  }
  ProcessResult result;
  if (run.program == Program::kVandrel) {
    result = run_vandrel(dir, run.args, options);
  } else {
    options.working_dir = dir.path();
    options.wrapper = test_wrapper();
    result = run_built(LIBRARY_CLIENT_BINARY, run.args, options);
  }
  text += command_line(run);
  text += result.term_signal != 0 ? "ended by signal " + std::to_string(result.term_signal) + "\n"
                                  : "exit status " + std::to_string(result.exit_code) + "\n";
  if (run.module_on_stdout) {
    text += "--- standard output: " + content_line(result.out) + "\n";
  } else {
    text += stream_text("standard output", result.out, dir);
  }
  text += stream_text("standard error", result.err, dir);
  for (const std::string& name : run.shown) text += shown_entry(name, dir);
  return text + "\n";
}

// Every fixture with its content line, so that a change of the generators
// shows as such.
std::string fixtures_text(const ScratchDir& dir) {
  std::string text = "## Fixtures\n";
  for (const char* folder : {"examples", "modules", "bad", "neighbours", "lists", "tree"}) {
    text += shown_entry(folder, dir);
  }
  return text + "\n";
}

// Runs that feed standard input all belong to one group in order: a child
// started meanwhile inherits the writing end of the input's pipe, so two
// such runs side by side could each wait for the other to end.
std::vector<Group> groups() {
  return {{"Command line", command_line_runs()},
          {"The bundled example by each example list, in place and through the standard streams",
           example_runs(), true},
          {"Check mode", check_runs()},
          {"Layouts and damaged modules: conversions and checks", module_runs()},
          {"Info mode", info_runs()},
          {"Refused sources, orders lists with problems, outputs that cannot be written",
           failure_runs()},
          {"Batch mode", batch_runs(), true},
          {"The library's convert and inspect", library_runs()}};
}

// A share of the work: runs [first, first + count) of group `group`.
struct Task {
  std::size_t group, first, count;
};

// Each group in order as one task, first, then every other run as one.
std::vector<Task> tasks_of(const std::vector<Group>& groups) {
  std::vector<Task> tasks;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].in_order) tasks.push_back({g, 0, groups[g].runs.size()});
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].in_order) continue;
    for (std::size_t r = 0; r < groups[g].runs.size(); ++r) tasks.push_back({g, r, 1});
  }
  return tasks;
}

// The transcript of every run, by group and run, made by up to eight
// threads (a run under valgrind takes about a second).
std::vector<std::vector<std::string>> run_texts(const std::vector<Group>& groups,
                                                const ScratchDir& dir) {
  std::vector<std::vector<std::string>> texts;
  for (const Group& group : groups) texts.emplace_back(group.runs.size());
  const std::vector<Task> tasks = tasks_of(groups);
  std::atomic<std::size_t> next = 0;
  std::vector<std::exception_ptr> failures(tasks.size());
  const auto work = [&] {
    for (std::size_t t; (t = next++) < tasks.size();) {
      const Task& task = tasks[t];
      try {
        for (std::size_t r = task.first; r < task.first + task.count; ++r) {
          texts[task.group][r] = transcript_of(groups[task.group].runs[r], dir);
        }
      } catch (...) {
        failures[t] = std::current_exception();
      }
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return texts;
}

int write_transcript() {
  const ScratchDir dir;
  write_fixtures(dir);
  const std::string fixtures = fixtures_text(dir);
  const std::vector<Group> all = groups();
  const std::vector<std::vector<std::string>> texts = run_texts(all, dir);
  std::cout << "# vandrel behaviour transcript (tests/transcript; re-record with\n"
               "# tests/transcript/check_transcript.sh --update)\n\n"
            << fixtures;
  for (std::size_t g = 0; g < all.size(); ++g) {
    std::cout << "## " << all[g].title << "\n\n";
    for (const std::string& text : texts[g]) std::cout << text;
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}

}  // namespace
}  // namespace vandrel::testing

int main() {
  try {
    return vandrel::testing::write_transcript();
  } catch (const std::exception& error) {
    std::cerr << "write_transcript: " << error.what() << '\n';
    return 1;
  }
}
