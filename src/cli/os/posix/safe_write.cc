// Output writing: replace-by-rename for regular files, direct writes for
// everything else, every failure reported with its reason.
#include "cli/os/safe_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "cli/os/failure_reason.h"
#include "cli/os/posix/kernel_copy.h"
#include "cli/os/posix/output_file.h"
#include "cli/os/posix/signal_interrupts.h"
#include "cli/os/posix/standard_output_file.h"
#include "cli/os/standard_output.h"
#include "cli/os/temporary_name.h"
#include "cli/os/posix/write_all.h"

namespace vandrel {
namespace {

using Bytes = std::span<const std::byte>;

Outcome refused(const std::string& what, int error) {
  return system_failure(ExitStatus::OutputCreateFailed, what, error);
}

// How many names are tried before the directory is taken to be full.
constexpr int kNameAttempts = 100;

void pick_temporary_name(char (&name)[16]) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kTemporaryLetters];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // Exclusive creation makes a clash harmless; any varying bytes will do.
    unsigned long long ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned char& byte : random) {
      ticks = ticks * 6364136223846793005ull + 1442695040888963407ull;
      byte = static_cast<unsigned char>(ticks >> 56);
    }
  }
  kTemporaryPrefix.copy(name, kTemporaryPrefix.size());
  for (int i = 0; i < kTemporaryLetters; ++i) {
    name[kTemporaryPrefix.size() + static_cast<std::size_t>(i)] =
        kLetters[random[i] % (sizeof kLetters - 1)];
  }
  name[kTemporaryPrefix.size() + kTemporaryLetters] = '\0';
}

}  // namespace

// The temporary file's entry in the target's directory: removed when this
// goes out of scope unless renamed, and on an interrupting signal before.
class TemporaryName {
 public:
  // `folder` is the target's path up to its last slash, for `notice`.
  TemporaryName(int directory, std::string folder, const TemporaryNotice* notice)
      : directory_(directory), folder_(std::move(folder)), notice_(notice) {}
  ~TemporaryName() {
    if (!held_) return;
    InterruptsHeld held;
    unlinkat(directory_, name_, 0);
    forget_temporary();
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  // Makes the entry with `make`, which returns 0 or an errno; a name that
  // exists already is retried with another. Returns 0 or the errno, or -1
  // when the notice failed (see notice_failure).
  int make(const std::function<int(const char* name)>& make) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      pick_temporary_name(name_);
      if (notice_ != nullptr && *notice_) {
        notice_failure_ = (*notice_)(folder_ + name_);
        if (!notice_failure_.ok()) return -1;
      }
      InterruptsHeld held;
      const int error = make(name_);
      if (error == 0) {
        note_temporary(directory_, name_);
        held_ = true;
        return 0;
      }
      if (error != EEXIST) return error;
    }
    return EEXIST;
  }

  // REQUIRES: made
  // Renames the entry over `final_name` in the same directory. Returns 0 or
  // the errno; the entry stays the temporary's on failure.
  int rename_to(const std::string& final_name) {
    InterruptsHeld held;
    if (renameat(directory_, name_, directory_, final_name.c_str()) != 0) return errno;
    forget_temporary();
    held_ = false;
    return 0;
  }

  // Why the notice stopped make().
  const Outcome& notice_failure() const { return notice_failure_; }

 private:
  int directory_;
  std::string folder_;
  const TemporaryNotice* notice_;
  Outcome notice_failure_;
  char name_[16] = {};
  bool held_ = false;
};

namespace {

// Copies the extended attributes that the caller may read from `from` to
// `to`; those the file system or the caller's rights refuse are left out.
void copy_extended_attributes(int from, int to) {
  const ssize_t list_size = flistxattr(from, nullptr, 0);
  if (list_size <= 0) return;
  const std::unique_ptr<char[]> names(new (std::nothrow) char[static_cast<std::size_t>(list_size)]);
  if (!names) return;
  const ssize_t listed = flistxattr(from, names.get(), static_cast<std::size_t>(list_size));
  for (const char* name = names.get(); listed > 0 && name < names.get() + listed;
       name += std::strlen(name) + 1) {
    const ssize_t value_size = fgetxattr(from, name, nullptr, 0);
    if (value_size < 0) continue;
    const std::unique_ptr<char[]> value(
        new (std::nothrow) char[static_cast<std::size_t>(value_size) + 1]);
    if (!value) continue;
    const ssize_t got = fgetxattr(from, name, value.get(), static_cast<std::size_t>(value_size));
    if (got >= 0) fsetxattr(to, name, value.get(), static_cast<std::size_t>(got), 0);
  }
}

// Gives the replacement what the replaced file had: owner and group where
// the caller may set them (root; or a group the caller is in), then the
// permission bits (after the owner, whose change clears set-user-ID), then
// the extended attributes. None of these failing fails the run.
void carry_over_attributes(int from, int to, const struct stat& status) {
  [[maybe_unused]] const bool owner_kept = fchown(to, status.st_uid, status.st_gid) == 0 ||
                                           fchown(to, static_cast<uid_t>(-1), status.st_gid) == 0;
  fchmod(to, status.st_mode & 07777);
  copy_extended_attributes(from, to);
}

// The process's file mode creation mask, as /proc tells it (Linux 4.7 and
// later), without changing it.
std::optional<mode_t> mask_from_proc() {
  const UniqueFd status(open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (!status.held()) return std::nullopt;
  char text[4096];
  const ssize_t got = read(status.get(), text, sizeof text - 1);
  if (got <= 0) return std::nullopt;
  text[got] = '\0';
  const char* line = std::strstr(text, "\nUmask:");
  if (line == nullptr) return std::nullopt;
  char* end = nullptr;
  const unsigned long mask = std::strtoul(line + std::strlen("\nUmask:"), &end, 8);
  if (end == line + std::strlen("\nUmask:")) return std::nullopt;
  return static_cast<mode_t>(mask & 0777);
}

// The mode a plain creation of a file would get, for a new output that
// was written under a temporary name; asked once, when first needed. Where
// /proc cannot tell the mask, reading it means setting it for a moment.
mode_t creation_mode() {
  static const mode_t mode = [] {
    if (const std::optional<mode_t> mask = mask_from_proc()) return 0666 & ~*mask;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

Outcome not_flushed(const std::string& path, int error) {
  return refused("cannot flush " + in_quotes(path) + " to the disk", error);
}

// Gives the new file `fd`, which holds the whole content, its final
// attributes; an existing file's replacement is then flushed to the disk
// when `flush`, so that a crash after the rename leaves the old content or
// the new, never an empty file. `mode_set` tells that the file was created
// with its final mode already.
Outcome settle(int fd, const OutputTarget& target, bool mode_set, const std::string& path,
               bool flush) {
  if (target.kind == OutputTarget::Kind::Replace) {
    carry_over_attributes(target.file.get(), fd, target.status);
    if (flush && fsync(fd) != 0) return not_flushed(path, errno);
  } else if (!mode_set) {
    fchmod(fd, creation_mode());
  }
  return Outcome::success();
}

// Names the unnamed file `fd` as `name` in `directory`: by the descriptor
// where the kernel allows that, else through its /proc entry. Returns 0 or
// the errno.
int link_unnamed(int fd, int directory, const char* name) {
  if (linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0) return 0;
  char proc_entry[32];
  std::snprintf(proc_entry, sizeof proc_entry, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, proc_entry, directory, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// A pipe, terminal, device or nameless file: written in place. A regular
// file is emptied first, as any output is.
Outcome write_through(OutputTarget& target, const std::string& path, Bytes bytes) {
  const int fd = target.file.get();
  if (S_ISREG(target.status.st_mode) && ftruncate(fd, 0) != 0) {
    return refused("cannot write " + in_quotes(path), errno);
  }
  if (!write_all(fd, bytes)) return refused("cannot write " + in_quotes(path), errno);
  if (!target.file.close_checked()) return refused("cannot write " + in_quotes(path), errno);
  return Outcome::success();
}

Outcome write_standard_output(Bytes bytes) {
  if (Outcome fit = standard_output_takes_module(); !fit.ok()) return fit;
  if (!write_all(STDOUT_FILENO, bytes)) return refused("cannot write standard output", errno);
  return Outcome::success();
}

}  // namespace

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;

Outcome OutputFile::open(const std::string& path, bool standard_output_free,
                         const TemporaryNotice* notice) {
  path_ = path;
  notice_ = notice;
  if (path == kStandardStreamName) return through_standard_output(standard_output_free);
  if (Outcome opened = open_output_target(path, &target_); !opened.ok()) return opened;
  if (target_.kind != OutputTarget::Kind::Create && is_standard_output(target_.status)) {
    // Through descriptor 1 itself: a file it holds is written where it
    // stands (appended to after ">>"), never replaced by name.
    return through_standard_output(standard_output_free);
  }
  if (direct()) return Outcome::success();
  const bool replacing = target_.kind == OutputTarget::Kind::Replace;
  const int directory = target_.directory.get();
  temporary_ = std::make_unique<TemporaryName>(directory,
                                               path.substr(0, path.find_last_of('/') + 1), notice_);
  // Where the file system has unnamed files, the data go into one and it is
  // named only once complete, so that even SIGKILL leaves nothing behind.
  // As an unnamed file is out of everyone's reach, a new output's may take
  // its final mode at once, which also honours a default ACL. It is open
  // for reading too, for the case that it cannot be named in the end.
  file_ = UniqueFd(openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, replacing ? 0600 : 0666));
  unnamed_ = file_.held();
  if (unnamed_) return Outcome::success();
  return make_named_file();
}

Outcome OutputFile::through_standard_output(bool standard_output_free) {
  if (!standard_output_free) return standard_output_taken(path_);
  standard_output_ = true;
  return Outcome::success();
}

Outcome OutputFile::make_named_file() {
  const int directory = target_.directory.get();
  const int error = temporary_->make([&](const char* name) {
    file_ = UniqueFd(
        openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return file_.held() ? 0 : errno;
  });
  if (error == 0) return Outcome::success();
  if (error < 0) return temporary_->notice_failure();
  return target_.kind == OutputTarget::Kind::Replace
             ? refused("cannot make a temporary file beside " + in_quotes(path_), error)
             : refused("cannot create " + in_quotes(path_), error);
}

Outcome OutputFile::write(Bytes bytes) {
  if (!write_all(file_.get(), bytes)) return write_failure(errno);
  return Outcome::success();
}

Outcome OutputFile::write_failure(int error) const {
  return refused("cannot write " + in_quotes(path_), error);
}

Outcome OutputFile::write_direct(Bytes bytes) {
  if (standard_output_) return write_standard_output(bytes);
  return write_through(target_, path_, bytes);
}

// A new output's unnamed file takes the output's name at once: linking
// never replaces an entry, so where one has appeared since the output was
// opened, the file goes through a temporary name as a replacement does. A
// caller told of each temporary name (a batch, whose journal records every
// one) has the file go through one as well, for the record to tell of it.
// Returns whether it was named so.
bool OutputFile::link_as_new() {
  if (!unnamed_ || target_.kind != OutputTarget::Kind::Create) return false;
  if (notice_ != nullptr && *notice_) return false;
  const int directory = target_.directory.get();
  return link_unnamed(file_.get(), directory, target_.name.c_str()) == 0;
}

Outcome OutputFile::settle_and_name(bool flush) {
  if (Outcome settled = settle(file_.get(), target_, unnamed_, path_, flush); !settled.ok())
    return settled;
  const int linked = unnamed_ ? temporary_->make([&](const char* name) {
    return link_unnamed(file_.get(), target_.directory.get(), name);
  })
                              : 0;
  if (linked < 0) return temporary_->notice_failure();
  if (linked != 0) {
    // No name to be had for it: its content goes into a named file instead.
    const UniqueFd unnamed = std::move(file_);
    struct stat status;
    if (fstat(unnamed.get(), &status) != 0) return write_failure(errno);
    if (Outcome made = make_named_file(); !made.ok()) return made;
    const CopyResult copied =
        copy_file_bytes(unnamed.get(), 0, file_.get(), static_cast<std::size_t>(status.st_size));
    if (copied.stop != CopyResult::Stop::Done)
      return write_failure(copied.error != 0 ? copied.error : EIO);
    if (Outcome settled = settle(file_.get(), target_, false, path_, flush); !settled.ok())
      return settled;
  }
  return Outcome::success();
}

Outcome OutputFile::commit() {
  // A new output's unnamed file needs no attributes given (it was made with
  // its mode), so it may take its name before anything else.
  if (link_as_new()) {
    if (file_.close_checked()) return Outcome::success();
    // What the file holds may not be what was written: it goes again.
    const int error = errno;
    unlinkat(target_.directory.get(), target_.name.c_str(), 0);
    return write_failure(error);
  }
  if (Outcome named = settle_and_name(true); !named.ok()) return named;
  if (!file_.close_checked()) return write_failure(errno);
  return rename_over();
}

Outcome OutputFile::stage() { return settle_and_name(false); }

Outcome OutputFile::flush_new_file() const {
  if (fsync(file_.get()) != 0) return not_flushed(path_, errno);
  return Outcome::success();
}

Outcome OutputFile::place() { return rename_over(); }

Outcome OutputFile::rename_over() {
  if (const int error = temporary_->rename_to(target_.name); error != 0) {
    return refused(
        (target_.kind == OutputTarget::Kind::Replace ? "cannot replace " : "cannot create ") +
            in_quotes(path_),
        error);
  }
  return Outcome::success();
}

Outcome write_output(const std::string& path, std::span<const std::byte> content,
                     bool standard_output_free) {
  return write_output(path, content, standard_output_free, TemporaryNotice());
}

Outcome write_output(const std::string& path, std::span<const std::byte> content,
                     bool standard_output_free, const TemporaryNotice& notice) {
  OutputFile output;
  if (Outcome opened = output.open(path, standard_output_free, &notice); !opened.ok())
    return opened;
  if (output.direct()) return output.write_direct(content);
  if (Outcome written = output.write(content); !written.ok()) return written;
  return output.commit();
}

}  // namespace vandrel
