// Running the built vandrel binary in a scratch directory, with every
// command it suggests run too, and the console texts the tests expect
// from it.
#ifndef VANDREL_TESTS_E2E_VANDREL_CLI_H_
#define VANDREL_TESTS_E2E_VANDREL_CLI_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run_process.h"
#include "scratch_dir.h"

namespace vandrel::testing {

inline const std::string kBanner = "Vandrel V1.0 by Quarnby.\n\n";
inline const std::string kLoaded = "Source ProTracker file loaded ...\n";
inline const std::string kOrdersLoaded = "Conversion orders loaded ...\n";
inline const std::string kOrdersOpenFailed = "Can't open conversion orders list!\n\n";
inline const std::string kOrdersInvalid = "Invalid data in conversion orders list!\n\n";
inline const std::string kWriting = "Writting output file ... ";
inline const std::string kWriteDone = kWriting + "done\n\n";

// The library names neither the output nor the source of a run that
// changed nothing; the command names them as its operands.
inline std::string with_operands(std::string text, const std::string& output,
                                 const std::string& source) {
  const std::string unnamed = "the output is a copy of the source";
  if (const std::size_t at = text.find(unnamed); at != std::string::npos) {
    text.replace(at, unnamed.size(),
                 (output.empty() ? "the output" : output) + " is a copy of " + source);
  }
  return text;
}
inline const std::string kWriteFailed =
    kWriting + "failed!\n\nCan't create output ProTracker file!\n\n";
inline const std::string kSourceInvalid = "Invalid ProTracker source file!\n\n";

// What follows the reason of a refused command line on the error stream.
inline std::string usage_hint(const std::string& synopsis) {
  return "Usage: " + synopsis + "\nTry 'vandrel --help' for more information.\n";
}
inline const std::string kConvertSynopsis = "vandrel [-q|--quiet] [--] SOURCE OUTPUT ORDERS";
inline const std::string kInfoSynopsis =
    "vandrel --info [--json] [--health-only] [--all-files] [--jobs N] MODULE...";
inline const std::string kCheckSynopsis =
    "vandrel --check [--json] [-q|--quiet] SOURCE [OUTPUT] ORDERS";
inline const std::string kBatchSynopsis =
    "vandrel --batch ORDERS (--output-dir DIR | --in-place --backup DIR | --in-place --no-backup) "
    "[--jobs N] [--dry-run] [--again] [--list-beside] [--report FILE] [--all-files] [-q|--quiet] "
    "[--] PATH...";
inline const std::string kRepairSynopsis =
    "vandrel --repair [--json] [--receipt FILE] [--only KIND,...] [--also KIND,...] SOURCE OUTPUT";
inline const std::string kUndoSynopsis = "vandrel --undo RECEIPT FILE [OUTPUT]";
inline const std::string kBatchRepairSynopsis =
    "vandrel --batch --repair (--output-dir DIR | --in-place --backup DIR | --in-place "
    "--no-backup) [--only KIND,...] [--also KIND,...] [--jobs N] [--dry-run] [--again] "
    "[--report FILE] [--all-files] [-q|--quiet] [--] PATH...";

// A list that asks for no conversion at all.
inline const std::string kNoConversionList = "[SRCONV]\nactive=0\n[CHCONV]\nactive=0\n";

inline std::string summary(int channels, const std::string& tag, int patterns) {
  std::string line = " - channels: " + std::to_string(channels);
  if (!tag.empty()) line += " (id \"" + tag + "\")";
  return line + "\n - instruments: " + (tag.empty() ? "15" : "31") +
         "\n - patterns: " + std::to_string(patterns) + "\n";
}

// Everything a run that converts nothing prints before writing.
inline std::string copy_run_prefix(const std::string& summary_lines) {
  return kBanner + kLoaded + summary_lines + kOrdersLoaded;
}

// UTF-8 text as the error stream shows it where it holds only printable
// ASCII: each backslash (Windows' separator among them) doubled, as every
// backslash is.
inline std::string shown(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// A path as the error stream shows it (see shown()).
inline std::string shown_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return shown(std::string(text.begin(), text.end()));
}

// The words of `text`, split at spaces.
inline std::vector<std::string> words_of(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text == nullptr ? "" : text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The words of VANDREL_TEST_WRAPPER, a command that every run of vandrel is
// started under (a memory checker, for one); empty when it is not set.
inline std::vector<std::string> test_wrapper() {
  return words_of(std::getenv("VANDREL_TEST_WRAPPER"));
}

// The emulator that runs the programs of a build for another processor or
// system (qemu-user, wine): the build's CMAKE_CROSSCOMPILING_EMULATOR, empty
// in a native build.
inline std::vector<std::string> target_emulator() { return words_of(VANDREL_TEST_EMULATOR); }

// Runs one of this build's programs, under the emulator in a cross build.
inline ProcessResult run_built(const std::string& program, const std::vector<std::string>& args,
                               ProcessOptions options = {}) {
  options.emulator = target_emulator();
  return run_process(program, args, options);
}

// Gives a run in `dir` the state folder beside it (see state_home), so
// that no test reads or writes the state of the user who runs it: through
// XDG_STATE_HOME, or on Windows the local application data folder.
inline void keep_state_beside(const ScratchDir& dir, ProcessOptions* options) {
#ifdef _WIN32
  options->environment.emplace_back("LOCALAPPDATA", dir.state_home().string());
#else
  options->environment.emplace_back("XDG_STATE_HOME", dir.state_home().string());
#endif
}

// The state folder of the runs that keep_state_beside(dir) gives one, as
// the error stream shows it.
inline std::string shown_state_folder(const ScratchDir& dir) {
#ifdef _WIN32
  return shown_path(dir.state_home() / "vandrel" / "state");
#else
  return shown_path(dir.state_home() / "vandrel");
#endif
}

// The built binary as a shell command, its arguments to follow: under the
// test wrapper if there is one, and under the emulator in a cross build.
inline std::string vandrel_shell_command() {
  std::string command;
  for (const std::string& word : test_wrapper()) command += "'" + word + "' ";
  for (const std::string& word : target_emulator()) command += "'" + word + "' ";
  return command + "'" VANDREL_BINARY "'";
}

// The commands that `err`, a run's error stream, suggests and that write
// nothing: "Try 'vandrel --help' ..." and "(vandrel --check ... shows
// what it does".
inline std::vector<std::string> suggested_commands(const std::string& err) {
  std::vector<std::string> commands;
  const std::regex suggestion(
      R"(Try '(vandrel --help)'|\((vandrel --check .*) shows what it does)");
  for (std::sregex_iterator found(err.begin(), err.end(), suggestion), end; found != end; ++found) {
    commands.push_back((*found)[1].matched ? (*found)[1].str() : (*found)[2].str());
  }
  return commands;
}

// Runs each command that `run` suggested, as printed, with bash in the
// folder and as the user `options` ran it with: each must succeed, so that
// no hint the suite sees leads a user astray. (Windows has no bash to run
// them with.)
inline void expect_suggestions_work([[maybe_unused]] const ProcessResult& run,
                                    [[maybe_unused]] const ProcessOptions& options) {
#ifndef _WIN32
  for (const std::string& command : suggested_commands(run.err)) {
    ProcessOptions as_run;
    as_run.working_dir = options.working_dir;
    as_run.launcher = options.launcher;
    as_run.environment = options.environment;
    const ProcessResult followed = run_process(
        "/bin/bash", {"-c", "vandrel() { " + vandrel_shell_command() + " \"$@\"; }\n" + command},
        as_run);
    EXPECT_EQ(followed.exit_code, 0) << "the suggested '" << command << "': " << followed.err;
  }
#endif
}

// Runs vandrel with `args` in `dir`, then each command it suggested.
inline ProcessResult run_vandrel(const ScratchDir& dir, const std::vector<std::string>& args,
                                 ProcessOptions options = {}) {
  options.working_dir = dir.path();
  keep_state_beside(dir, &options);
  options.wrapper = test_wrapper();
  const ProcessResult run = run_built(VANDREL_BINARY, args, options);
  expect_suggestions_work(run, options);
  return run;
}

// Runs `script` with bash in `dir`, with pipefail set (a pipeline ends with
// the status of its last command that failed) and "vandrel" calling the
// built binary, under the test wrapper if there is one.
inline ProcessResult run_vandrel_script(const ScratchDir& dir, const std::string& script,
                                        ProcessOptions options = {}) {
  const std::string command = vandrel_shell_command() + " \"$@\"";
  options.working_dir = dir.path();
  keep_state_beside(dir, &options);
  return run_process("/bin/bash",
                     {"-c", "vandrel() { " + command + "; }\nset -o pipefail\n" + script}, options);
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_E2E_VANDREL_CLI_H_
