// Opening the output path and finding the directory entry behind it. Links
// are never read here: the kernel follows them when the path is opened, and
// the entry is found from the name the kernel reached the file by.
#include "cli/os/safe_write_target.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "cli/os/failure_reason.h"
#include "cli/os/posix/output_target.h"
#include "cli/os/posix/standard_output_file.h"
#include "cli/os/standard_output.h"

namespace vandrel {
namespace {

Outcome refused(const std::string& what, int error) {
  return system_failure(ExitStatus::OutputCreateFailed, what, error);
}

// A path cut at its last "/" into the directory and the entry's name, the
// way the kernel reads it.
struct SplitPath {
  std::string directory;
  std::string name;
};

SplitPath split_path(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool is_entry_name(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// The directory of `split`, when its entry `split.name` is the very file
// that `status` describes (not a link to it, nor a file put there since).
UniqueFd directory_holding(const SplitPath& split, const struct stat& status) {
  if (!is_entry_name(split.name)) return {};
  UniqueFd directory(open(split.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat entry;
  if (!directory.held() ||
      fstatat(directory.get(), split.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
      entry.st_dev != status.st_dev || entry.st_ino != status.st_ino) {
    return {};
  }
  return directory;
}

// The absolute name by which the kernel reached the open file `fd`.
std::optional<std::string> opened_name(int fd) {
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char name[PATH_MAX];
  const ssize_t length = readlink(link, name, sizeof name);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof name) return std::nullopt;
  return std::string(name, static_cast<std::size_t>(length));
}

// An existing regular file: its entry is where the kernel found it, which
// /proc tells; without /proc, the path as given serves when its last part
// is no link.
Outcome find_replaced_entry(const std::string& path, OutputTarget* target) {
  for (const std::optional<std::string>& name :
       {opened_name(target->file.get()), std::optional<std::string>(path)}) {
    if (!name) continue;
    SplitPath split = split_path(*name);
    target->directory = directory_holding(split, target->status);
    if (target->directory.held()) {
      target->name = std::move(split.name);
      return Outcome::success();
    }
  }
  return Outcome::failure(ExitStatus::OutputCreateFailed,
                          "cannot find the directory that holds " + in_quotes(path));
}

// Nothing at `path`: the new file's directory, as the kernel resolves it.
Outcome find_new_entry(const std::string& path, OutputTarget* target) {
  struct stat link;
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // As cp does: where a dangling link leads is not for this run to decide.
    return Outcome::failure(ExitStatus::OutputCreateFailed,
                            "not writing through the dangling symbolic link " + in_quotes(path));
  }
  SplitPath split = split_path(path);
  target->directory = UniqueFd(open(split.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!target->directory.held()) return refused("cannot create " + in_quotes(path), errno);
  // Only an empty path gets here without a name: "." and ".." always exist.
  if (!is_entry_name(split.name)) return refused("cannot create " + in_quotes(path), ENOENT);
  target->kind = OutputTarget::Kind::Create;
  target->name = std::move(split.name);
  return Outcome::success();
}

// Opens `path` for writing with `extra_flags` and finds what it opened.
Outcome open_target(const std::string& path, int extra_flags, OutputTarget* target) {
  // No O_TRUNC: opening must change nothing.
  target->file = UniqueFd(open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | extra_flags));
  if (!target->file.held()) {
    if (errno == ENOENT) return find_new_entry(path, target);
    return refused("cannot open " + in_quotes(path) + " for writing", errno);
  }
  if (fstat(target->file.get(), &target->status) != 0) {
    return refused("cannot open " + in_quotes(path) + " for writing", errno);
  }
  if (!S_ISREG(target->status.st_mode) || target->status.st_nlink == 0) {
    target->kind = OutputTarget::Kind::Stream;
    return Outcome::success();
  }
  target->kind = OutputTarget::Kind::Replace;
  return find_replaced_entry(path, target);
}

bool is_fifo(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

}  // namespace

Outcome open_output_target(const std::string& path, OutputTarget* target) {
  // Blocking, so that a FIFO waits for its reader as with any writer.
  return open_target(path, 0, target);
}

Outcome try_open_output_target(const std::string& path) {
  OutputTarget target;
  return open_output_target(path, &target);
}

Outcome probe_output_target(const std::string& path) {
  if (path == kStandardStreamName) return standard_output_takes_module();
  // Opening a FIFO for writing waits for its reader, as a conversion would;
  // here only the right to write it counts.
  if (is_fifo(path)) {
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return Outcome::success();
    return refused("cannot open " + in_quotes(path) + " for writing", errno);
  }
  OutputTarget target;
  if (Outcome opened = open_target(path, O_NONBLOCK, &target); !opened.ok()) return opened;
  if (target.kind != OutputTarget::Kind::Create && is_standard_output(target.status)) {
    return standard_output_takes_module();
  }
  if (target.kind == OutputTarget::Kind::Stream) return Outcome::success();
  // The new file is made in the directory, then renamed over the name.
  if (faccessat(target.directory.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    return target.kind == OutputTarget::Kind::Replace
               ? refused("cannot make a temporary file beside " + in_quotes(path), errno)
               : refused("cannot create " + in_quotes(path), errno);
  }
  return Outcome::success();
}

}  // namespace vandrel
