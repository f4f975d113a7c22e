// fork/exec with stdout and stderr captured through files (no pipe deadlock
// for any output size) and stdin optionally fed from a pipe.
#include "run_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vandrel::testing {
namespace {

std::string slurp_and_close(int fd) {
  std::string text;
  // The child wrote through a duplicate of this descriptor, which shares its file offset, so
  // reading must first go back to the start.
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return text;
}

int temp_fd() {
  char name[] = "/tmp/vandrel-capture-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  // With its name gone, the file lasts only until the last descriptor to it closes, so no exit
  // path has to delete it.
  unlink(name);
  return fd;
}

void set_limit(int resource, long bytes) {
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(resource, &limit);
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
  const int out_fd = temp_fd();
  const int err_fd = temp_fd();
  int in_pipe[2] = {-1, -1};
  if (options.stdin_pipe && pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");

  // Each prefix runs what follows it: launcher, wrapper, emulator, program, arguments. execvp
  // starts whichever word comes first.
  std::vector<std::string> argv_text = options.launcher;
  argv_text.insert(argv_text.end(), options.wrapper.begin(), options.wrapper.end());
  argv_text.insert(argv_text.end(), options.emulator.begin(), options.emulator.end());
  argv_text.push_back(program);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text, which must not change from here on.
  for (auto& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (options.stdin_pipe) {
      dup2(in_pipe[0], 0);
      // While the child held a write end of its own, its standard input would never reach the end.
      close(in_pipe[1]);
    }
    // Comes after the copies to 0, 1 and 2, since a capture file or pipe end may itself be
    // descriptor 3, which this replaces.
    if (options.descriptor_3) dup2(*options.descriptor_3, 3);
    if (options.stdout_path) {
      // Takes the capture file's place as descriptor 1, so result.out stays empty. Without O_CREAT
      // the path must already exist.
      const int fd = open(options.stdout_path->c_str(), O_WRONLY);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
      close(fd);
    }
    for (const int fd : options.closed_descriptors) close(fd);
    if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    // Ignored signals and the blocked mask both survive exec, so both are reset here.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
      signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.file_size_limit) set_limit(RLIMIT_FSIZE, *options.file_size_limit);
    if (options.address_space_limit) set_limit(RLIMIT_AS, *options.address_space_limit);
    execvp(argv[0], argv.data());
    // Reached only when exec fails; _exit skips the exit handlers and buffered output copied from
    // the test program.
    _exit(127);
  }
  if (options.stdin_pipe) {
    // With the parent's read end closed, a write fails once the child stops reading, instead of
    // blocking on a full pipe.
    close(in_pipe[0]);
    // The child may stop reading early; a broken pipe must not kill the test.
    signal(SIGPIPE, SIG_IGN);
    const std::string& text = *options.stdin_pipe;
    std::size_t sent = 0;
    while (sent < text.size()) {
      const ssize_t put = write(in_pipe[1], text.data() + sent, text.size() - sent);
      if (put <= 0) break;
      sent += static_cast<std::size_t>(put);
    }
    // Ends the child's input; it must come before waitpid, or a child reading to the end would
    // never exit.
    close(in_pipe[1]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProcessResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = slurp_and_close(out_fd);
  result.err = slurp_and_close(err_fd);
  return result;
}

}  // namespace vandrel::testing
