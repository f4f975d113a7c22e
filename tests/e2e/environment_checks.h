// What the machine running the tests allows, for the cases that need more
// than a plain run: another user, a syscall tracer, memory limits, the
// kernel's protection of links. Each check returns why the case cannot run
// here (the test is then skipped with that message), or "" when it can.
// Windows has none of these.
#ifndef VANDREL_TESTS_E2E_ENVIRONMENT_CHECKS_H_
#define VANDREL_TESTS_E2E_ENVIRONMENT_CHECKS_H_

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <fstream>
#include <string>
#include <vector>

#include "vandrel_cli.h"

namespace vandrel::testing {

// The unprivileged user that the cases needing one run as.
inline constexpr int kOtherUser = 65534;

inline const std::vector<std::string> kAsOtherUser = {"setpriv", "--reuid=65534", "--regid=65534",
                                                      "--clear-groups"};

inline std::string why_no_other_user() {
#ifdef _WIN32
  return "POSIX ownership: Windows has no user 65534 for setpriv to run vandrel as";
#else
  static const std::string why = [] {
    if (geteuid() != 0) return std::string("needs root, to run as an unprivileged user");
    // Tried the way the cases run it, under the wrapper too (a memory
    // checker must be able to read the binary as that user).
    ProcessOptions options;
    options.launcher = kAsOtherUser;
    options.wrapper = test_wrapper();
    if (run_built(VANDREL_BINARY, {"--version"}, options).exit_code != 0) {
      return std::string("setpriv cannot run vandrel as user 65534 here");
    }
    return std::string();
  }();
  return why;
#endif
}

// A wrapper (valgrind) keeps descriptors of its own among the standard ones.
inline std::string why_wrapped() {
  return test_wrapper().empty() ? ""
                                : "runs are wrapped, and the wrapper holds descriptors of its own";
}

// strace stops the run at a chosen system call and delivers a signal there,
// which pins a signal to an exact moment of the write.
inline std::string why_no_strace() {
#ifdef _WIN32
  return "strace stops POSIX system calls, which Windows programs do not make";
#else
  static const std::string why = [] {
    if (!test_wrapper().empty())
      return std::string("runs are wrapped, so strace would trace the wrapper");
    ProcessOptions options;
    options.launcher = {"strace", "-qq", "-o", "/dev/null"};
    if (run_built(VANDREL_BINARY, {"--version"}, options).exit_code != 0) {
      return std::string("strace is missing or may not trace here");
    }
    return std::string();
  }();
  return why;
#endif
}

inline std::string why_no_memory_limit() {
#if defined(__SANITIZE_ADDRESS__)
  return "AddressSanitizer needs far more address space than the limit";
#elif defined(_WIN32)
  return "Windows has no address-space limit (RLIMIT_AS) to start a program under";
#else
  if (!test_wrapper().empty()) return "runs are wrapped, and the wrapper needs the address space";
  if (!target_emulator().empty()) {
    return "the tests run under an emulator, which keeps address-space limits from the "
           "programs they start";
  }
  return "";
#endif
}

// Under an emulator a tracer sees the emulator's own system calls too,
// made before vandrel starts and among its own.
inline std::string why_emulated_calls_mix() {
  if (target_emulator().empty()) return "";
  return "runs are emulated, and strace cannot tell the emulator's calls from vandrel's";
}

// Whether the scratch directories' file system has files without a name.
inline std::string why_no_unnamed_files() {
#ifdef _WIN32
  return "Windows has no unnamed files (O_TMPFILE)";
#else
  const int fd = open(std::filesystem::temp_directory_path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return "the scratch directories' file system has no unnamed files (O_TMPFILE)";
  close(fd);
  return "";
#endif
}

inline std::string why_links_unprotected() {
#ifdef _WIN32
  return "Windows has no sticky directories, nor the kernel's protection of links in them";
#else
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int value = 0;
  if (!(setting >> value) || value != 1) {
    return "fs.protected_symlinks is not 1 here, so the kernel itself follows such a link";
  }
  return "";
#endif
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_E2E_ENVIRONMENT_CHECKS_H_
