// The user's state folder on POSIX systems, as the XDG base directories
// place it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "cli/os/batch_system.h"
#include "cli/os/failure_reason.h"

namespace vandrel {
namespace {

Outcome refused(const std::string& what, int error) {
  return system_failure(ExitStatus::OutputCreateFailed, what, error);
}

// Makes `path` and the folders that lead to it, each for the user alone;
// 0 or the errno.
int make_private_folders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

}  // namespace

std::string_view state_folder_variable() { return "XDG_STATE_HOME"; }

Outcome state_folder(bool create, std::string* folder) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state != nullptr && state[0] == '/') {
    *folder = std::string(state) + "/vandrel";
  } else if (home != nullptr && home[0] == '/') {
    *folder = std::string(home) + "/.local/state/vandrel";
  } else {
    return Outcome::failure(ExitStatus::OutputCreateFailed,
                            "no state folder: neither XDG_STATE_HOME nor HOME is an absolute path");
  }
  if (!create) return Outcome::success();
  if (const int error = make_private_folders(*folder); error != 0) {
    return refused("cannot create the state folder " + in_quotes(*folder), error);
  }
  if (access(folder->c_str(), W_OK | X_OK) != 0) {
    return refused("cannot write the state folder " + in_quotes(*folder), errno);
  }
  return Outcome::success();
}

}  // namespace vandrel
