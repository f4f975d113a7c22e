// Runs a program as a child process and captures what it printed.
#ifndef VANDREL_TESTS_RUN_PROCESS_H_
#define VANDREL_TESTS_RUN_PROCESS_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vandrel::testing {

struct ProcessOptions {
  std::filesystem::path working_dir;     // empty: the test's own
  std::optional<long> file_size_limit;   // RLIMIT_FSIZE in bytes; SIGXFSZ ignored
  std::optional<std::string> stdin_pipe; // fed to the child through a pipe
  std::vector<std::string> wrapper;      // e.g. valgrind and its options
};

struct ProcessResult {
  int exit_code = -1;  // -1 when the child did not exit normally
  std::string out;
  std::string err;
};

ProcessResult run_process(const std::string& program,
                          const std::vector<std::string>& args,
                          const ProcessOptions& options = {});

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_RUN_PROCESS_H_
