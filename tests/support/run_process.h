// Runs a program as a child process and captures what it printed: by fork
// and exec on POSIX systems, by CreateProcessW on Windows, which refuses the
// options that only POSIX systems have (limits, descriptors, launchers).
#ifndef VANDREL_TESTS_RUN_PROCESS_H_
#define VANDREL_TESTS_RUN_PROCESS_H_

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vandrel::testing {

// The child starts with the default action for every signal and none
// blocked, whatever the test program set for itself.
struct ProcessOptions {
  std::filesystem::path working_dir;        // empty: the test's own
  std::optional<long> file_size_limit;      // RLIMIT_FSIZE in bytes
  std::optional<long> address_space_limit;  // RLIMIT_AS in bytes
  std::optional<std::string> stdin_pipe;    // fed to the child through a pipe
  std::vector<int> closed_descriptors;      // of 0, 1 and 2: closed in the child
  std::optional<int> descriptor_3;          // given to the child as descriptor 3
  // Opened for writing as the child's standard output (/dev/full, say),
  // instead of the file that captures it.
  std::optional<std::string> stdout_path;
  std::vector<std::string> launcher;  // runs the rest: setpriv, strace
  std::vector<std::string> wrapper;   // after the launcher: valgrind
  std::vector<std::string> emulator;  // right before the program: qemu-user
  // NAME and value set in the child's environment, over what it inherits.
  std::vector<std::pair<std::string, std::string>> environment;
};

struct ProcessResult {
  int exit_code = -1;   // -1 when the child did not exit normally
  int term_signal = 0;  // the signal that ended the child, if one did
  std::string out;
  std::string err;
};

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options = {});

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_RUN_PROCESS_H_
