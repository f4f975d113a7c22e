// The command line on Windows, run as a Windows program runs it: names in
// UTF-16 (non-ASCII and past the classic 260 characters), read-only files,
// missing folders, files that another program holds, in-place replacement,
// the binary standard streams, NUL, and the batch, refused so far. Each
// refused run leaves the folder as it was, with no temporary file behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>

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
  EXPECT_EQ(run.err, copy_run_prefix(summary(4, "M.K.", 2)) + kWriteDone);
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

// A batch is not built for Windows yet: it is refused as a command line
// that cannot be used, before its own options, its list or its modules are
// read, and nothing in the folder changes.
TEST(WindowsBatch, IsRefusedBeforeAnythingIsRead) {
  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"--batch", "list.ini", "--output-dir", "done", "."},
           std::vector<std::string>{"--batch", "list.ini", "--in-place", "--backup", "kept",
                                    "in.mod"},
           std::vector<std::string>{"-q", "--batch", "list.ini", "--in-place", "--no-backup",
                                    "in.mod"},
           std::vector<std::string>{"--batch", "--jobs", "none"},
       }) {
    std::string command;
    for (const std::string& arg : args) command += " " + arg;
    SCOPED_TRACE(command);
    Folder folder;
    const ProcessResult run = run_vandrel(folder.dir, args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, kBanner + "Invalid parameter count!\n\n");
    EXPECT_EQ(run.err,
              "vandrel: --batch is not built for Windows yet\n" + usage_hint(kBatchSynopsis));
    EXPECT_EQ(read_file(folder.dir / "in.mod"), kModule);
    EXPECT_EQ(folder.dir.entries(), (std::vector<std::string>{"in.mod", "list.ini", "out.mod"}));
  }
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
