// A group's flush on POSIX systems: syncfs once for each file system where
// it writes every file and the entries that name them and says what failed
// (Linux 5.8 and later, the file systems below), else fsync of each file in
// a row; then fsync of each folder once. A file system whose syncfs fails
// gets fsync of each file, which names the files that failed. Each new
// file's data are started on their way to the disk as soon as it is
// written (sync_file_range), so that the flush finds little left to write.
#include "cli/os/flush_group.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <utility>

#include "cli/os/failure_reason.h"
#include "cli/os/posix/backup_steps.h"
#include "cli/os/posix/output_file.h"
#include "cli/os/posix/unique_fd.h"
#include "cli/os/walk_system.h"

namespace vandrel {

struct FlushGroup::NewFile {
  OutputFile output;
};

void FlushGroup::NewFileDeleter::operator()(NewFile* file) const { delete file; }

namespace {

Outcome not_flushed(const std::string& what, int error) {
  return system_failure(ExitStatus::OutputCreateFailed, "cannot flush " + what + " to the disk",
                        error);
}

// True when the running kernel's syncfs reports the errors of the writes it
// waits for: Linux 5.8 and later.
bool syncfs_reports_errors() {
  struct utsname system;
  if (uname(&system) != 0) return false;
  const char* const end = system.release + std::strlen(system.release);
  int major = 0;
  int minor = 0;
  const auto [dot, major_error] = std::from_chars(system.release, end, major);
  if (major_error != std::errc() || dot == end || *dot != '.') return false;
  if (std::from_chars(dot + 1, end, minor).ec != std::errc()) return false;
  return major > 5 || (major == 5 && minor >= 8);
}

// True when syncfs through `fd` flushes its file system as fsync of each
// of its files and folders would, and says so when it fails: on the local
// file systems whose syncfs commits their journal or log after writing the
// data (ext2/3/4, XFS, Btrfs, F2FS). Elsewhere (a network or FUSE file
// system, among others) it may hand the data on without asking for them
// to be kept; on tmpfs, neither has anything to do.
bool flushed_whole_by_syncfs(int fd) {
  static const bool reports_errors = syncfs_reports_errors();
  struct statfs system;
  if (!reports_errors || fstatfs(fd, &system) != 0) return false;
  switch (system.f_type) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// By device: whether syncfs flushed its file system in this flush.
using WholeFlushes = std::map<dev_t, bool>;

// True when the file system of `fd` is flushed whole in this flush: by
// syncfs the first time one of its files comes, where that serves.
bool flushed_whole(int fd, WholeFlushes& whole) {
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  const auto [device, added] = whole.try_emplace(status.st_dev, false);
  if (added) device->second = flushed_whole_by_syncfs(fd) && syncfs(fd) == 0;
  return device->second;
}

// Flushes the link `path`: its data, and what reading them needs (a link
// changes no attribute worth a flush of its own).
Outcome flush_link(const std::string& path, WholeFlushes& whole) {
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.held()) return not_flushed(in_quotes(path), errno);
  if (flushed_whole(file.get(), whole)) return Outcome::success();
  if (fdatasync(file.get()) != 0) return not_flushed(in_quotes(path), errno);
  return Outcome::success();
}

// The folder of a staged output (its descriptor, `folder`) or of a link
// (`path`): its identity, to flush each one once; {0, 0} when unknown.
std::pair<dev_t, ino_t> folder_identity(const OutputFile* output, const std::string& path) {
  struct stat status;
  const bool known = output != nullptr ? fstat(output->folder(), &status) == 0
                                       : stat(folder_of(path).c_str(), &status) == 0;
  return known ? std::pair(status.st_dev, status.st_ino) : std::pair<dev_t, ino_t>(0, 0);
}

// Flushes the folder of a staged output or of the link `path`. Returns 0
// or the errno.
int flush_folder(const OutputFile* output, const std::string& path) {
  const UniqueFd folder(output != nullptr
                            ? openat(output->folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                            : open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.held() && fsync(folder.get()) == 0) return 0;
  const int error = errno;
  // A folder that cannot be read cannot be opened to be flushed: its file
  // system is flushed whole instead, through the new file it names.
  if (!folder.held() && output != nullptr && syncfs(output->new_file()) == 0) return 0;
  return error;
}

}  // namespace

Outcome FlushGroup::write_new_file(Entry& entry, std::span<const std::byte> content,
                                   const TemporaryNotice& notice) {
  entry.file.reset(new NewFile);
  OutputFile& output = entry.file->output;
  if (Outcome opened = output.open(entry.path, false, &notice); !opened.ok()) return opened;
  if (output.direct()) {
    entry.kind = Entry::Kind::Written;
    return output.write_direct(content);
  }
  if (Outcome written = output.write(content); !written.ok()) return written;
  if (Outcome staged = output.stage(); !staged.ok()) return staged;
  // Its data start on their way to the disk at once, so that the group's
  // flush has less to wait for; a failure shows in the flush.
  sync_file_range(output.new_file(), 0, 0, SYNC_FILE_RANGE_WRITE);
  return Outcome::success();
}

void FlushGroup::give_attributes(std::size_t entry, const FileIdentity& original) {
  if (entries_[entry].kind != Entry::Kind::Staged) return;  // written through
  give_original_attributes(entries_[entry].file->output.new_file(), original);
}

void FlushGroup::flush() {
  WholeFlushes whole;
  for (Entry& entry : entries_) {
    if (entry.flushed || !entry.failure.ok()) continue;
    entry.flushed = true;
    if (entry.kind == Entry::Kind::Link) {
      entry.failure = flush_link(entry.path, whole);
    } else if (const OutputFile& output = entry.file->output;
               !flushed_whole(output.new_file(), whole)) {
      entry.failure = output.flush_new_file();
    }
  }
}

Outcome FlushGroup::rename_new_file(Entry& entry) { return entry.file->output.place(); }

void FlushGroup::flush_folders(std::span<const std::size_t> entries) {
  // By folder: 0 or the errno of its flush.
  std::map<std::pair<dev_t, ino_t>, int> folders;
  for (const std::size_t number : entries) {
    Entry& entry = entries_[number];
    if (entry.kind == Entry::Kind::Written || !entry.failure.ok()) continue;
    const OutputFile* output = entry.file ? &entry.file->output : nullptr;
    const std::pair<dev_t, ino_t> identity = folder_identity(output, entry.path);
    const auto found = folders.find(identity);
    const int error = found != folders.end() ? found->second : flush_folder(output, entry.path);
    if (identity.second != 0) folders.emplace(identity, error);
    if (error != 0) entry.failure = not_flushed("the folder of " + in_quotes(entry.path), error);
  }
}

}  // namespace vandrel
