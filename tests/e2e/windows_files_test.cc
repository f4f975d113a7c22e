// The command line on Windows, run as a Windows program runs it: names in
// UTF-16 (non-ASCII and past the classic 260 characters), read-only files,
// missing folders, files that another program holds, in-place replacement,
// the binary standard streams, NUL, and the batch: its names, backups,
// console events and journal. Each refused run leaves the folder as it
// was, with no temporary file behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "file_information.h"
#include "vandrel/vandrel.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;
using tools::ModuleBuilder;

const tools::Bytes kModule = ModuleBuilder().song({0, 1}).cell(0, 0, 0, {1, 428}).build();
const std::string kEarlier = "an earlier conversion";
const std::string kRetune =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n[CHCONV]\nactive=0\n";
const std::string kLoadedRun = kBanner + kLoaded + summary(4, "M.K.", 2);
const std::string kRetunedRun = kLoadedRun + kOrdersLoaded + "Converting periods ... done\n";
const std::string kRetuned = kRetunedRun + kWriteDone;
const std::string kWriteFailRun = kRetunedRun + kWriteFailed;

std::string text_of(const tools::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

tools::Bytes bytes_of(const std::string& text) { return tools::Bytes(text.begin(), text.end()); }

// The run's lines on the error stream, its warnings among them left out.
std::string without_warnings(const std::string& err) {
  std::string lines;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = std::min(err.find('\n', at), err.size() - 1) + 1;
    if (err.compare(at, 18, "vandrel: warning: ") != 0) lines += err.substr(at, end - at);
    at = end;
  }
  return lines;
}

DWORD attributes(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

void set_attributes(const fs::path& path, DWORD attributes) {
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes)) << path;
}

// A folder with a module, the retuning list and an earlier output.
struct Folder {
  Folder() {
    dir.write("in.mod", kModule);
    dir.write("list.ini", kRetune);
    dir.write("out.mod", kEarlier);
  }
  ScratchDir dir;
};

TEST(WindowsExample, EveryShippedListConvertsAsTheLibraryDoes) {
  const tools::Bytes demo = read_file(VANDREL_EXAMPLES_DIR "/demo.mod");
  ASSERT_FALSE(demo.empty());
  int lists = 0;
  for (const auto& entry : fs::directory_iterator(VANDREL_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".ini") continue;
    ++lists;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.write("demo.mod", demo);
    const tools::Bytes list = read_file(entry.path());
    dir.write(name, list);
    // What the library makes of the same bytes, which the program must give.
    const Conversion expected = convert(demo, text_of(list), name);
    ASSERT_EQ(expected.status, Status::kOk) << expected.reason;
    const ProcessResult to_file = run_vandrel(dir, {"demo.mod", "out.mod", name});
    EXPECT_EQ(to_file.exit_code, 0) << to_file.err;
    EXPECT_EQ(to_file.out, expected.console);
    EXPECT_EQ(read_file(dir / "out.mod"), expected.output);
    // Standard output takes the module byte for byte, no line end made CRLF.
    const ProcessResult to_stdout = run_vandrel(dir, {"demo.mod", "-", name});
    EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err;
    EXPECT_EQ(bytes_of(to_stdout.out), expected.output);
    EXPECT_EQ(without_warnings(to_stdout.err), expected.console);
  }
  EXPECT_GE(lists, 3);
}

// LF, CR LF, Ctrl-Z and a lone CR in the bytes after the module: standard
// input in text mode would change or stop at them.
TEST(WindowsStreams, StandardInputAndOutputPassEveryByte) {
  tools::Bytes module = kModule;
  for (const char c : std::string("\n\r\n\x1A\r\x1A\n")) {
    module.push_back(static_cast<std::uint8_t>(c));
  }
  ScratchDir dir;
  dir.write("copy.ini", kNoConversionList);
  ProcessOptions options;
  options.stdin_pipe = text_of(module);
  const ProcessResult run = run_vandrel(dir, {"-", "-", "copy.ini"}, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(bytes_of(run.out), module);
  EXPECT_EQ(run.err, copy_run_prefix(summary(4, "M.K.", 2)) +
                         "vandrel: warning: the list changed nothing: - is a copy of -\n" +
                         kWriteDone);
}

TEST(WindowsReplace, InPlaceConversionReplacesTheFileAndKeepsItsAttributes) {
  Folder folder;
  set_attributes(folder.dir / "in.mod", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  const ProcessResult run = run_vandrel(folder.dir, {"in.mod", "in.mod", "list.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kRetuned);
  EXPECT_EQ(read_file(folder.dir / "in.mod"), convert(kModule, kRetune, "list.ini").output);
  EXPECT_NE(attributes(folder.dir / "in.mod") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(folder.dir.entries(), (std::vector<std::string>{"in.mod", "list.ini", "out.mod"}));
}

TEST(WindowsReplace, ReadOnlyFileIsRefusedAndKept) {
  Folder folder;
  set_attributes(folder.dir / "out.mod", FILE_ATTRIBUTE_READONLY);
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check ? "--check" : "conversion");
    std::vector<std::string> args = {"in.mod", "out.mod", "list.ini"};
    if (check) args.insert(args.begin(), "--check");
    const ProcessResult run = run_vandrel(folder.dir, args);
    EXPECT_EQ(run.exit_code, 6);
    EXPECT_EQ(run.out, kWriteFailRun);
    EXPECT_EQ(run.err, "vandrel: cannot open 'out.mod' for writing: Permission denied\n");
    EXPECT_EQ(read_file(folder.dir / "out.mod"), bytes_of(kEarlier));
    EXPECT_NE(attributes(folder.dir / "out.mod") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(folder.dir.entries(), (std::vector<std::string>{"in.mod", "list.ini", "out.mod"}));
  }
}

// Another program holds the file open and lets others write it but not
// remove it: the new content is complete, but cannot take the name; the
// file stays as it was and the temporary file is removed.
TEST(WindowsReplace, FileHeldByAnotherProgramIsKeptAndTheTemporaryRemoved) {
  Folder folder;
  const HANDLE held = CreateFileW((folder.dir / "out.mod").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const ProcessResult run = run_vandrel(folder.dir, {"in.mod", "out.mod", "list.ini"});
  CloseHandle(held);
  EXPECT_EQ(run.exit_code, 6);
  EXPECT_EQ(run.out, kWriteFailRun);
  const std::string reason = "vandrel: cannot replace 'out.mod': ";
  EXPECT_EQ(run.err.substr(0, reason.size()), reason) << run.err;
  EXPECT_EQ(read_file(folder.dir / "out.mod"), bytes_of(kEarlier));
  EXPECT_EQ(folder.dir.entries(), (std::vector<std::string>{"in.mod", "list.ini", "out.mod"}));
}

TEST(WindowsNames, MissingFolderSourceAndListAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;  // "{dir}" is the folder as the error stream shows it
  };
  for (const Case& c : {
           Case{{"in.mod", "missing/out.mod", "list.ini"},
                6,
                kWriteFailRun,
                "vandrel: cannot create 'missing/out.mod': No such file or directory\n"},
           Case{{"in.mod", "missing\\out.mod", "list.ini"},
                6,
                kWriteFailRun,
                "vandrel: cannot create 'missing\\\\out.mod': No such file or directory\n"},
           Case{{"none.mod", "out.mod", "list.ini"},
                2,
                kBanner + "Can't open ProTracker source file!\n\n",
                "vandrel: cannot open 'none.mod': No such file or directory\n"},
           Case{{"in.mod", "out.mod", "none.ini"},
                4,
                kLoadedRun + kOrdersOpenFailed,
                "vandrel: cannot open conversion orders list 'none.ini' (looked up as "
                "'{dir}/none.ini'): No such file or directory\n"},
           Case{{"in.mod", "out.mod", "."},
                4,
                kLoadedRun + kOrdersOpenFailed,
                "vandrel: cannot open conversion orders list '.' (looked up as '{dir}/.'): Is a "
                "directory\n"},
           Case{{".", "out.mod", "list.ini"},
                2,
                kBanner + "Can't open ProTracker source file!\n\n",
                "vandrel: '.' is a directory\n"},
           Case{{"in.mod", ".", "list.ini"},
                6,
                kWriteFailRun,
                "vandrel: cannot open '.' for writing: Is a directory\n"},
       }) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    Folder folder;
    const ProcessResult run = run_vandrel(folder.dir, c.args);
    EXPECT_EQ(run.exit_code, c.status);
    EXPECT_EQ(run.out, c.out);
    std::string err = c.err;
    if (const std::size_t at = err.find("{dir}"); at != std::string::npos) {
      err.replace(at, 5, shown_path(folder.dir.path()));
    }
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(read_file(folder.dir / "out.mod"), bytes_of(kEarlier));
    EXPECT_EQ(folder.dir.entries(), (std::vector<std::string>{"in.mod", "list.ini", "out.mod"}));
  }
}

// Letters beyond ASCII, one of them outside the Basic Multilingual Plane
// (a surrogate pair in UTF-16), in every name the run is given.
TEST(WindowsNames, NonAsciiNamesReachTheFilesUnchanged) {
  const std::string source = "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.mod";  // "été 日本.mod"
  const std::string output = "\xF0\x9F\x8E\xB5 \xC3\xBC.mod";                   // "🎵 ü.mod"
  const std::string list = "\xC3\x9F.ini";                                      // "ß.ini"
  ScratchDir dir;
  dir.write(source, kModule);
  dir.write(list, kRetune);
  const ProcessResult run = run_vandrel(dir, {source, output, list});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kRetuned);
  EXPECT_EQ(read_file(dir / output), convert(kModule, kRetune, list).output);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{list, source, output}));
  // A missing one is named as given, its bytes shown escaped.
  const ProcessResult missing = run_vandrel(dir, {"\xC3\xA9-none.mod", output, list});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.err, "vandrel: cannot open '\\xC3\\xA9-none.mod': No such file or directory\n");
}

// A folder far below the scratch folder, so that every full name is longer
// than the 260 characters of the classic calls. The test itself reaches it
// through the "\\?\" form and the wide calls.
TEST(WindowsNames, NamesPastTheClassicLimitWork) {
  ScratchDir dir;
  std::string deep;
  std::wstring folder = L"\\\\?\\" + dir.path().native();
  for (int level = 0; level < 5; ++level) {
    deep += std::string(60, static_cast<char>('a' + level)) + "/";
    folder += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + level));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
  }
  ASSERT_GT(folder.size(), 300u);
  const auto write = [&](const wchar_t* name, const std::string& text) {
    std::ofstream(fs::path(folder + L"\\" + name), std::ios::binary) << text;
  };
  write(L"in.mod", text_of(kModule));
  write(L"list.ini", kRetune);
  write(L"out.mod", kEarlier);
  const ProcessResult run =
      run_vandrel(dir, {deep + "in.mod", deep + "out.mod", deep + "list.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kRetuned);
  const tools::Bytes expected = convert(kModule, kRetune, deep + "list.ini").output;
  EXPECT_EQ(read_file(folder + L"\\out.mod"), expected);
  // In place too; nothing is left beside the files.
  const ProcessResult in_place =
      run_vandrel(dir, {deep + "in.mod", deep + "in.mod", deep + "list.ini"});
  EXPECT_EQ(in_place.exit_code, 0) << in_place.err;
  EXPECT_EQ(read_file(folder + L"\\in.mod"), expected);
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"in.mod", L"list.ini", L"out.mod"}));
}

// The file that standard output was redirected to, named as the output
// too: the module goes through standard output, where the file stands,
// and the run's lines to the error stream (cmd.exe makes the redirection).
TEST(WindowsStreams, OutputThatIsStandardOutputsFileTakesTheModuleThere) {
  Folder folder;
  const std::string binary = fs::absolute(VANDREL_BINARY).string();
  ProcessOptions options;
  options.working_dir = folder.dir.path();
  const ProcessResult run =
      run_process("C:\\windows\\system32\\cmd.exe",
                  {"/c", binary + " in.mod out.mod list.ini >out.mod"}, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, kRetuned);
  EXPECT_EQ(read_file(folder.dir / "out.mod"), convert(kModule, kRetune, "list.ini").output);
  EXPECT_EQ(folder.dir.entries(), (std::vector<std::string>{"in.mod", "list.ini", "out.mod"}));
}

// NUL is a device: written through, nothing made beside it.
TEST(WindowsNames, NullDeviceTakesTheModule) {
  Folder folder;
  const ProcessResult run = run_vandrel(folder.dir, {"in.mod", "NUL", "list.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kRetuned);
  EXPECT_EQ(folder.dir.entries(), (std::vector<std::string>{"in.mod", "list.ini", "out.mod"}));
}

// A list given by a drive's full name is still looked up below the current
// folder; the hint gives the relative name that reaches it, which works.
TEST(WindowsNames, ListByItsFullNameGetsTheRelativeName) {
  ScratchDir dir;
  fs::create_directories(dir / "lists");
  fs::create_directories(dir / "work");
  dir.write("work/in.mod", kModule);
  dir.write("lists/x.ini", kRetune);
  const std::string full = (dir / "lists" / "x.ini").string();
  ProcessOptions options;
  options.working_dir = dir / "work";
  const ProcessResult run = run_built(VANDREL_BINARY, {"in.mod", "out.mod", full}, options);
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_EQ(run.out, kLoadedRun + kOrdersOpenFailed);
  // The system's words for a name with a drive inside it vary.
  const std::string reason = "vandrel: cannot open conversion orders list '" + shown(full) +
                             "' (looked up as '" + shown_path(dir / "work") + "/" + shown(full) +
                             "'): ";
  const std::string hint =
      "\nhint: lists are always looked up below the current directory; from here that list is "
      "'..\\\\lists\\\\x.ini'\n";
  EXPECT_EQ(run.err.substr(0, reason.size()), reason) << run.err;
  EXPECT_TRUE(run.err.ends_with(hint)) << run.err;
  const ProcessResult hinted =
      run_built(VANDREL_BINARY, {"in.mod", "out.mod", "..\\lists\\x.ini"}, options);
  EXPECT_EQ(hinted.exit_code, 0) << hinted.err;
  EXPECT_EQ(read_file(dir / "work" / "out.mod"), convert(kModule, kRetune, "x").output);
}

// The wide name of `name`, given in UTF-8.
std::wstring wide(const std::string& name) {
  return fs::path(std::u8string(name.begin(), name.end())).native();
}

// The names in the folder `folder`, in UTF-8, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::uint64_t file_index(const BY_HANDLE_FILE_INFORMATION& information) {
  return std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
}

std::uint64_t write_time(const BY_HANDLE_FILE_INFORMATION& information) {
  return std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32 |
         information.ftLastWriteTime.dwLowDateTime;
}

// Modules in folders past the classic 260 characters, with names beyond
// ASCII, the folder named with Windows' separators: into a folder, and in
// place with backups that are the originals under a second name, each
// module comes out as its single conversion; the same command again
// finds every one done.
TEST(WindowsBatch, LongAndNonAsciiNamesConvertInEveryMode) {
  ScratchDir dir;
  dir.write("list.ini", kRetune);
  const std::wstring root = L"\\\\?\\" + dir.path().native();
  std::wstring below = L"top";
  ASSERT_TRUE(CreateDirectoryW((root + L"\\" + below).c_str(), nullptr)) << GetLastError();
  for (int level = 0; level < 5; ++level) {
    below += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + level));
    ASSERT_TRUE(CreateDirectoryW((root + L"\\" + below).c_str(), nullptr)) << GetLastError();
  }
  const std::vector<std::string> names = {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.mod",
                                          "\xF0\x9F\x8E\xB5 \xC3\xBC.mod"};
  for (const std::string& name : names) {
    std::ofstream(fs::path(root + L"\\" + below + L"\\" + wide(name)), std::ios::binary)
        << text_of(kModule);
  }
  const tools::Bytes converted = convert(kModule, kRetune, "list.ini").output;
  const std::wstring deep = below.substr(4);  // below the PATH

  const ProcessResult copies =
      run_vandrel(dir, {"--batch", "list.ini", "--output-dir", "out", ".\\top\\"});
  EXPECT_EQ(copies.exit_code, 0) << copies.err;
  EXPECT_NE(copies.out.find("Batch: 2 modules by 'list.ini', into 'out'\n - converted: 2\n"),
            std::string::npos)
      << copies.out;
  for (const std::string& name : names) {
    EXPECT_EQ(read_file(root + L"\\out\\" + deep + L"\\" + wide(name)), converted) << name;
  }

  std::vector<std::uint64_t> originals;
  for (const std::string& name : names) {
    const auto information = file_information(root + L"\\" + below + L"\\" + wide(name));
    ASSERT_TRUE(information) << name;
    originals.push_back(file_index(*information));
  }
  const std::vector<std::string> in_place = {"--batch",  "list.ini", "--in-place",
                                             "--backup", "kept",     ".\\top\\"};
  const ProcessResult replaced = run_vandrel(dir, in_place);
  EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(read_file(root + L"\\" + below + L"\\" + wide(names[i])), converted);
    const std::wstring backup = root + L"\\kept\\" + deep + L"\\" + wide(names[i]);
    EXPECT_EQ(read_file(backup), kModule);
    const auto information = file_information(backup);
    ASSERT_TRUE(information);
    EXPECT_EQ(file_index(*information), originals[i]);
  }
  const ProcessResult again = run_vandrel(dir, in_place);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find(" - converted: 0\n"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find(" - done before: 2\n"), std::string::npos) << again.out;
}

// Windows tells no names apart by letter case alone: a run that names one
// file in two ways takes it once, and its checks go by the names as the
// folders hold them, whatever case they were given in.
TEST(WindowsBatch, NamesThatDifferInCaseAloneAreOneFile) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;  // "" for none
  } kCases[] = {
      {"one module named twice", {"--output-dir", "out", "m/a/Song.mod", "M/A/sONG.mOD"}, 0, ""},
      {"an output over a module",
       {"--output-dir", ".", "M/A/SONG.MOD", "song.mod"},
       1,
       "vandrel: './Song.mod', where 'M/A/SONG.MOD' would go, is itself a module of the run\n"},
      {"an output folder inside a path",
       {"--output-dir", "M/out", "m"},
       1,
       "vandrel: the folder 'M/out' lies in 'm', where its files would be taken for modules; "
       "choose a folder outside it\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("list.ini", kRetune);
    std::filesystem::create_directories(dir / "m/a");
    dir.write("m/a/Song.mod", kModule);
    dir.write("Song.mod", kModule);
    std::vector<std::string> args = {"--batch", "list.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = run_vandrel(dir, args);
    EXPECT_EQ(run.exit_code, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    if (c.status == 0) {
      EXPECT_TRUE(run.out.starts_with("Batch: 1 module by 'list.ini', into 'out'\n")) << run.out;
      EXPECT_EQ(names_in(dir / "out"), (std::vector<std::string>{".vandrel-journal", "Song.mod"}));
    }
  }
}

// A read-only module cannot be replaced, so its backup is a copy, with the
// original's attributes and time; the module is refused and kept, and so
// it is again when the same command is run again.
TEST(WindowsBatch, AReadOnlyModulesBackupIsACopyWithItsAttributesAndTime) {
  Folder folder;
  set_attributes(folder.dir / "in.mod", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  const auto original = file_information(folder.dir / "in.mod");
  ASSERT_TRUE(original);
  const std::vector<std::string> args = {"--batch",  "list.ini", "--in-place",
                                         "--backup", "kept",     "in.mod"};
  for (const char* run_name : {"first run", "same command again"}) {
    SCOPED_TRACE(run_name);
    const ProcessResult run = run_vandrel(folder.dir, args);
    EXPECT_EQ(run.exit_code, 6);
    EXPECT_EQ(run.err, "vandrel: cannot open 'in.mod' for writing: Permission denied\n");
    EXPECT_EQ(read_file(folder.dir / "in.mod"), kModule);
    const auto backup = file_information(folder.dir / "kept/in.mod");
    ASSERT_TRUE(backup);
    EXPECT_EQ(read_file(folder.dir / "kept/in.mod"), kModule);
    EXPECT_NE(file_index(*backup), file_index(*original));
    EXPECT_EQ(backup->dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(write_time(*backup), write_time(*original));
  }
}

// A module that a batch reads through a named pipe, whose server holds the
// run where a test wants it: `at_conversion` runs once the run has read the
// module's first byte, the first time it reads it, and the run gets the
// rest once it has returned. Only the conversion reads the module, after
// the run has begun to record console events; the plan, or another run,
// opens the pipe without reading, and is served at once.
class PipedModule {
 public:
  explicit PipedModule(std::function<void(DWORD client)> at_conversion = {})
      : name_(L"\\\\.\\pipe\\vandrel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++made_)),
        at_conversion_(std::move(at_conversion)) {
    for (int i = 0; i < kServers; ++i) servers_.emplace_back([this] { serve(); });
  }
  ~PipedModule() {
    stopping_ = true;
    while (serving_ > 0) {
      const HANDLE poke =
          CreateFileW(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (poke != INVALID_HANDLE_VALUE) {
        CloseHandle(poke);
      } else {
        WaitNamedPipeW(name_.c_str(), 100);
      }
    }
    for (std::thread& server : servers_) server.join();
  }
  PipedModule(const PipedModule&) = delete;
  PipedModule& operator=(const PipedModule&) = delete;

  // The pipe's name, as a batch is given it.
  std::string path() const { return fs::path(name_).string(); }

 private:
  // Several instances wait at once, so that an opening never finds all of
  // them busy.
  static constexpr int kServers = 4;

  // Writes `size` bytes of the module from `from` and waits until the
  // client has read them; false when it closed the pipe instead (which
  // wine's flush does not tell: the pipe is then found broken).
  static bool handed(HANDLE pipe, std::size_t from, std::size_t size) {
    DWORD written = 0;
    return WriteFile(pipe, kModule.data() + from, static_cast<DWORD>(size), &written, nullptr) &&
           FlushFileBuffers(pipe) && PeekNamedPipe(pipe, nullptr, 0, nullptr, nullptr, nullptr);
  }

  void serve() {
    while (!stopping_) {
      const HANDLE pipe =
          CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                           PIPE_UNLIMITED_INSTANCES, 1 << 16, 0, 0, nullptr);
      if (pipe == INVALID_HANDLE_VALUE) break;
      const bool connected =
          ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
      if (connected && !stopping_) {
        const std::lock_guard<std::mutex> lock(serving_one_);
        ULONG client = 0;
        if (handed(pipe, 0, 1)) {
          if (at_conversion_ && !held_ && GetNamedPipeClientProcessId(pipe, &client)) {
            held_ = true;
            at_conversion_(client);
          }
          handed(pipe, 1, kModule.size() - 1);
        }
      }
      // Closed, not disconnected: the client reads the pipe's end, not a
      // failure.
      CloseHandle(pipe);
    }
    --serving_;
  }

  static inline int made_ = 0;
  const std::wstring name_;
  const std::function<void(DWORD)> at_conversion_;
  std::mutex serving_one_;
  bool held_ = false;
  std::atomic<bool> stopping_{false};
  std::atomic<int> serving_{kServers};
  std::vector<std::thread> servers_;
};

// Delivers `event` to the process `process_id` as Windows does: a thread of
// the process's own runs the console's control routine, which calls the
// handlers. Returns once that thread is done.
void send_console_event(DWORD process_id, DWORD event) {
  auto* routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  ASSERT_NE(routine, nullptr);
  const HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                         PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                                     FALSE, process_id);
  ASSERT_NE(process, nullptr) << GetLastError();
  const HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine,
                                           reinterpret_cast<void*>(DWORD_PTR{event}), 0, nullptr);
  EXPECT_NE(thread, nullptr) << GetLastError();
  if (thread != nullptr) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  CloseHandle(process);
}

// Two modules before the piped one in the sorted order (capitals sort
// before "\"), two after it; one job, so that they go one by one.
struct StoppedBatch {
  StoppedBatch() {
    dir.write("list.ini", kRetune);
    for (const char* name : {"A.mod", "B.mod", "c.mod", "d.mod"}) dir.write(name, kModule);
  }
  std::vector<std::string> args(const PipedModule& piped) const {
    return {"--batch", "list.ini", "--output-dir", "out",   "--jobs",    "1",
            "A.mod",   "B.mod",    "c.mod",        "d.mod", piped.path()};
  }
  // Every output that exists is the conversion; `done` tells which must.
  void expect_outputs(std::initializer_list<std::pair<const char*, bool>> done) const {
    const tools::Bytes converted = convert(kModule, kRetune, "list.ini").output;
    for (const auto& [name, made] : done) {
      SCOPED_TRACE(name);
      EXPECT_EQ(fs::exists(dir / ("out/" + std::string(name))), made);
      if (made) {
        EXPECT_EQ(read_file(dir / ("out/" + std::string(name))), converted);
      }
    }
    for (const std::string& name : names_in(dir / "out")) {
      EXPECT_FALSE(name.starts_with(".vandrel-") && name != ".vandrel-journal") << name;
    }
  }
  ScratchDir dir;
};

// Ctrl-C and Ctrl-Break, delivered as Windows delivers them, while a
// module is converted: it is finished, no other is started, the summary
// says why and what is left, and the run ends as Windows ends a process
// on the event; the same command then converts the rest. A second event
// of the same kind ends the run at once.
TEST(WindowsBatch, ConsoleEventsStopTheRunAndTheSameCommandTakesItUp) {
  const struct {
    const char* what;
    std::vector<DWORD> events;
    std::string named;  // in the summary; "" when the run ends at once
  } kCases[] = {
      {"Ctrl-C", {CTRL_C_EVENT}, "Ctrl-C"},
      {"Ctrl-Break", {CTRL_BREAK_EVENT}, "Ctrl-Break"},
      {"Ctrl-Break twice", {CTRL_BREAK_EVENT, CTRL_BREAK_EVENT}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StoppedBatch batch;
    ProcessResult stopped;
    std::string piped_name;
    {
      PipedModule piped([&](DWORD client) {
        for (const DWORD event : c.events) send_console_event(client, event);
      });
      piped_name = fs::path(piped.path()).filename().string();
      stopped = run_vandrel(batch.dir, batch.args(piped));
    }
    if (!c.named.empty()) {
      EXPECT_EQ(static_cast<DWORD>(stopped.exit_code), STATUS_CONTROL_C_EXIT) << stopped.err;
      EXPECT_NE(stopped.out.find(" - converted: 3\n"), std::string::npos) << stopped.out;
      EXPECT_NE(stopped.out.find(" - not started: 2\n"), std::string::npos) << stopped.out;
      EXPECT_TRUE(stopped.err.ends_with("vandrel: stopped by " + c.named +
                                        " with 2 modules not started; the same command again "
                                        "takes the run up\n"))
          << stopped.err;
    } else {
      // Windows' own handler ended it (with STATUS_CONTROL_C_EXIT; wine's
      // with 0), before the module it was reading.
      EXPECT_EQ(stopped.out, "");
    }
    batch.expect_outputs({{"A.mod", true}, {"B.mod", true}, {"c.mod", false}, {"d.mod", false}});
    EXPECT_EQ(fs::exists(batch.dir / ("out/" + piped_name)), !c.named.empty());

    PipedModule piped;
    const ProcessResult rerun = run_vandrel(batch.dir, batch.args(piped));
    EXPECT_EQ(rerun.exit_code, 0) << rerun.err;
    EXPECT_NE(rerun.out.find(" - done before: 2\n"), std::string::npos) << rerun.out;
    batch.expect_outputs({{"A.mod", true}, {"B.mod", true}, {"c.mod", true}, {"d.mod", true}});
  }
}

// While a run converts, the journal is its own: a run of other modules
// into the same folder, which takes other folders' locks (the same command
// would wait for the first run's), is refused before it touches anything.
// Killed there, the run leaves the journal and its locks free: the same
// command converts what is left, and the other run its module.
TEST(WindowsBatch, ARunHoldsItsJournalUntilItEndsEvenWhenKilled) {
  StoppedBatch batch;
  std::filesystem::create_directory(batch.dir / "other");
  batch.dir.write("other/e.mod", kModule);
  const std::vector<std::string> other = {"--batch", "list.ini", "--output-dir", "out",
                                          "other/e.mod"};
  ProcessResult second;
  ProcessResult killed;
  {
    std::vector<std::string> args;
    PipedModule piped([&](DWORD client) {
      second = run_vandrel(batch.dir, other);
      const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, client);
      ASSERT_NE(process, nullptr) << GetLastError();
      EXPECT_TRUE(TerminateProcess(process, 99));
      CloseHandle(process);
    });
    args = batch.args(piped);
    killed = run_vandrel(batch.dir, args);
  }
  EXPECT_EQ(second.exit_code, 6);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "vandrel: another run is using the journal 'out/.vandrel-journal'\n");
  EXPECT_EQ(killed.exit_code, 99);
  batch.expect_outputs({{"A.mod", true}, {"B.mod", true}, {"c.mod", false}, {"d.mod", false}});
  EXPECT_FALSE(fs::exists(batch.dir / "out/e.mod"));

  PipedModule piped;
  const ProcessResult rerun = run_vandrel(batch.dir, batch.args(piped));
  EXPECT_EQ(rerun.exit_code, 0) << rerun.err;
  EXPECT_NE(rerun.out.find(" - converted: 3\n"), std::string::npos) << rerun.out;
  EXPECT_NE(rerun.out.find(" - done before: 2\n"), std::string::npos) << rerun.out;
  EXPECT_EQ(rerun.err.find("changed after"), std::string::npos) << rerun.err;
  batch.expect_outputs({{"A.mod", true}, {"B.mod", true}, {"c.mod", true}, {"d.mod", true}});
  const ProcessResult other_run = run_vandrel(batch.dir, other);
  EXPECT_EQ(other_run.exit_code, 0) << other_run.err;
  batch.expect_outputs({{"e.mod", true}});
}

// Makes `link` a junction to the folder `target` (a full name), as
// "mklink /j" does; false when the file system refuses.
bool make_junction(const std::wstring& link, const std::wstring& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  const std::wstring substitute = L"\\??\\" + target;
  const auto bytes = [](const std::wstring& text) { return static_cast<WORD>(2 * text.size()); };
  // The mount point's reparse data: its tag and sizes, then the two names,
  // each ending in a null character.
  std::vector<WORD> data = {0, 0, 0, 0, 0, 0, 0, 0};
  const WORD names = static_cast<WORD>(bytes(substitute) + 2 + bytes(target) + 2);
  data[2] = static_cast<WORD>(8 + names);  // the data after the first eight bytes
  data[4] = 0;                             // the substitute name's offset and size
  data[5] = bytes(substitute);
  data[6] = static_cast<WORD>(bytes(substitute) + 2);  // the print name's
  data[7] = bytes(target);
  for (const std::wstring* name : {&substitute, &target}) {
    data.insert(data.end(), name->begin(), name->end());
    data.push_back(0);
  }
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  data[0] = static_cast<WORD>(tag & 0xFFFF);
  data[1] = static_cast<WORD>(tag >> 16);
  const HANDLE folder =
      CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  DWORD returned = 0;
  const bool made =
      folder != INVALID_HANDLE_VALUE &&
      DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(),
                      static_cast<DWORD>(2 * data.size()), nullptr, 0, &returned, nullptr);
  if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

bool is_reparse_point(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Links inside a folder, symbolic ones and junctions, are never followed:
// a link to a module and a link that loops are passed over.
TEST(WindowsBatch, LinksInsideTheFoldersAreNotFollowed) {
  ScratchDir dir;
  dir.write("list.ini", kRetune);
  std::filesystem::create_directory(dir / "m");
  dir.write("m/a.mod", kModule);
  const std::wstring folder = (dir / "m").native();
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  CreateSymbolicLinkW((folder + L"\\self.mod").c_str(), L"a.mod", kUnprivileged);
  CreateSymbolicLinkW((folder + L"\\loop").c_str(), L".",
                      SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged);
  make_junction(folder + L"\\junction", folder);
  int links = 0;
  for (const wchar_t* name : {L"\\self.mod", L"\\loop", L"\\junction"}) {
    links += is_reparse_point(folder + name) ? 1 : 0;
  }
  if (links == 0) {
    GTEST_SKIP() << "no link can be made here (wine 8 reports symbolic links made and makes "
                    "none, and refuses junctions)";
  }
  const ProcessResult run = run_vandrel(dir, {"--batch", "list.ini", "--output-dir", "out", "m"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("Batch: 1 module by 'list.ini', into 'out'\n")) << run.out;
  EXPECT_EQ(names_in(dir / "out"), (std::vector<std::string>{".vandrel-journal", "a.mod"}));
}

// Control codes in a wide argument arrive as their UTF-8 and are shown
// escaped: the error stream sends none of them to a console.
TEST(WindowsNames, ControlCodesInArgumentsAreShownEscaped) {
  ScratchDir dir;
  const ProcessResult run =
      run_vandrel(dir, {"--\x1B[31m\xC2\x9B", "in.mod", "out.mod", "list.ini"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "vandrel: unknown option '--\\x1B[31m\\xC2\\x9B'\n" + usage_hint(kConvertSynopsis));
}

}  // namespace
}  // namespace vandrel::testing
