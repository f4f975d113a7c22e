// Running the built vandrel binary in a scratch directory, and the console
// texts the tests expect from it.
#ifndef VANDREL_TESTS_E2E_VANDREL_CLI_H_
#define VANDREL_TESTS_E2E_VANDREL_CLI_H_

#include <cstdlib>
#include <filesystem>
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
inline const std::string kInfoSynopsis = "vandrel --info [--json] [--health-only] MODULE...";
inline const std::string kCheckSynopsis =
    "vandrel --check [--json] [-q|--quiet] SOURCE [OUTPUT] ORDERS";
inline const std::string kBatchSynopsis =
    "vandrel --batch ORDERS (--output-dir DIR | --in-place --backup DIR | --in-place --no-backup) "
    "[--jobs N] [--dry-run] [--report FILE] [--all-files] [--quiet] [--] PATH...";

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

// Runs vandrel with `args` in `dir`.
inline ProcessResult run_vandrel(const ScratchDir& dir, const std::vector<std::string>& args,
                                 ProcessOptions options = {}) {
  options.working_dir = dir.path();
  options.wrapper = test_wrapper();
  return run_built(VANDREL_BINARY, args, options);
}

// The built binary as a shell command, its arguments to follow: under the
// test wrapper if there is one, and under the emulator in a cross build.
inline std::string vandrel_shell_command() {
  std::string command;
  for (const std::string& word : test_wrapper()) command += "'" + word + "' ";
  for (const std::string& word : target_emulator()) command += "'" + word + "' ";
  return command + "'" VANDREL_BINARY "'";
}

// Runs `script` with bash in `dir`, with pipefail set (a pipeline ends with
// the status of its last command that failed) and "vandrel" calling the
// built binary, under the test wrapper if there is one.
inline ProcessResult run_vandrel_script(const ScratchDir& dir, const std::string& script,
                                        ProcessOptions options = {}) {
  const std::string command = vandrel_shell_command() + " \"$@\"";
  options.working_dir = dir.path();
  return run_process("/bin/bash",
                     {"-c", "vandrel() { " + command + "; }\nset -o pipefail\n" + script}, options);
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_E2E_VANDREL_CLI_H_
