// What a batch needs from the operating system beyond what a single
// conversion does: the identity of a file's state, the folders its results
// go to, the backups of modules converted in place, the journal's file,
// the user's state folder and the locks kept there, the removal of the
// temporary files that a killed run recorded, the count of processors and
// of open files, and interrupts recorded instead of ending the run; the
// flush of a group of files in place is flush_group.h's. Each system gives
// it all: posix/ (backup_file.cc, batch_folders.cc, file_identity.cc,
// journal_file.cc, open_files.cc, processors.cc, recorded_temporary.cc,
// safe_write_cleanup.cc, state_folder.cc, state_lock.cc) and windows/ (the
// same, the interrupts being console events there); batch_available.cc and
// journal_appends.cc are shared.
#ifndef VANDREL_CLI_OS_BATCH_SYSTEM_H_
#define VANDREL_CLI_OS_BATCH_SYSTEM_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pipeline/outcome.h"

namespace vandrel {

// Succeeds where this system gives a batch what it needs (every system the
// program is built for: batch_available.cc). Otherwise fails with
// InvalidParameterCount and why, for the batch to refuse its command line
// before it reads anything.
Outcome batch_available();

// What tells one state of a file from another without reading it. The
// journal keeps its four numbers; only the system's side knows what they
// stand for. On Windows: the volume's serial number (32 bits), the file
// index (its two halves as one 64-bit number), and the last write time,
// kept in steps of 100 ns, as nanoseconds since 1970.
struct FileIdentity {
  std::uint64_t device = 0;      // the file system's number: its device's, its volume's
  std::uint64_t inode = 0;       // the file's number in that file system
  std::uint64_t size = 0;        // in bytes
  std::int64_t modified_ns = 0;  // the modification time, since the epoch
  // What a copy is given of the original besides its time: the permission
  // bits, or on Windows the file attributes; not part of the identity.
  std::uint32_t mode = 0;

  // The same file, by whatever name.
  bool same_file(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }

  // The same file, unchanged as far as its size and time tell.
  bool same_state(const FileIdentity& other) const {
    return same_file(other) && size == other.size && modified_ns == other.modified_ns;
  }
};

// The identity of the file `path` leads to (links followed); nullopt when
// there is none or it cannot be asked for (on Windows, for anything but a
// file or folder on disk).
std::optional<FileIdentity> identity_of(const std::string& path);

// Creates the folder `folder` and those that lead to it, where missing.
// Fails with OutputCreateFailed and "cannot create the folder 'folder'"
// with why.
Outcome make_folders(const std::string& folder);

// The backup of a module converted in place: a second name of the original
// where the file system allows, else a copy made like the original; either
// way on the disk before the original is replaced.

// REQUIRES: nothing exists at `backup`; its folder does
// Makes `backup` a second name of the file that `original` leads to, so
// that nothing is copied and every attribute is kept; the caller flushes
// it to the disk (FlushGroup::add_link). The original's replacement then
// leaves the backup holding the original. Sets *linked to false, and
// succeeds, when no link can be made there (another file system, one
// without links, the kernel's link protections), for the caller to copy
// instead. Fails with SourceOpenFailed, removing the link, when the file
// is no longer the one `read` describes, and with OutputCreateFailed when
// the link cannot be made for another reason.
Outcome link_backup(const std::string& original, const std::string& backup,
                    const FileIdentity& read, bool* linked);

// Removes `backup` when it is a second name of the file `original` leads
// to: a link that a replacement which failed leaves without a purpose, and
// that would otherwise change with the original.
void drop_linked_backup(const std::string& original, const std::string& backup);

// REQUIRES: `path` names a regular file
// Gives the copy at `path` the original's permission bits (on Windows its
// attributes) and modification time, then flushes its data and the folder
// entry that names it to the disk. Fails with OutputCreateFailed when a
// flush fails; the mode and time are kept where the file system allows.
Outcome settle_backup(const std::string& path, const FileIdentity& original);

// The file a batch keeps its journal in: read whole when opened, locked so
// that one run at a time uses it, and appended to one whole line per write.
// The record of what runs in place wrote is kept in such a file too, shared.
class JournalFile {
 public:
  enum class Access {
    Read,    // what it holds, if it exists; nothing is created or written
    Append,  // created when missing, then appended to
    Shared,  // as Append, by several runs at once: not locked
  };

  // Opens `path` and reads it whole into *text (empty when it does not
  // exist). Fails with OutputCreateFailed and a reason naming `path` when it
  // cannot be opened, read or created, or another run holds it.
  static Outcome open(const std::string& path, Access access, std::optional<JournalFile>* out,
                      std::string* text);

  JournalFile(JournalFile&& other) noexcept;
  ~JournalFile();

  // REQUIRES: opened for Append; no other thread uses the file yet
  // Empties the file and writes `line` as its first.
  Outcome start_over(std::string_view line);

  // REQUIRES: opened for Append; `line` ends in a line feed
  // Appends `line` in one write, so that lines of several threads never
  // mix, then, when `flush`, returns once the file is on the disk up to
  // that line. May be called from several threads at once: one flush then
  // serves every line written before it started.
  Outcome append(std::string_view line, bool flush);

  // REQUIRES: opened for Append
  // Returns once every line appended so far is on the disk; as append()
  // does, one flush serves the threads that ask at once.
  Outcome flush();

  const std::string& path() const { return path_; }

 private:
  // The open file, as the system holds it.
  struct SystemFile;

  // The lines written and flushed so far, shared by the threads.
  struct Flushes {
    std::mutex mutex;
    std::condition_variable done;
    std::uint64_t written = 0;
    std::uint64_t flushed = 0;
    bool flushing = false;
  };

  JournalFile(std::unique_ptr<SystemFile> file, std::string path);

  // This system's part of append(): one write of `line` at the file's end,
  // and the flush to the disk of what was written.
  Outcome write_line(std::string_view line);
  Outcome flush_written();

  // REQUIRES: `lock` holds flushes_->mutex
  // Waits until the lines up to `line` are on the disk, flushing them when
  // no other thread is.
  Outcome flush_through(std::uint64_t line, std::unique_lock<std::mutex>& lock);

  std::unique_ptr<SystemFile> file_;
  std::string path_;
  std::unique_ptr<Flushes> flushes_;
};

// Removes the temporary file at `path`, which a killed run recorded before
// it made it: only when it is a regular file whose name has the temporary
// files' pattern (see temporary_name.h). True when it was removed.
bool remove_recorded_temporary(const std::string& path);

// The folder where vandrel keeps the user's state: "vandrel" in
// $XDG_STATE_HOME when that is an absolute path, else in
// $HOME/.local/state. When `create`, it is made (mode 0700, its parents as
// needed) and must be writable. Fails with OutputCreateFailed and why when
// there is none, it cannot be made, or it cannot be written.
Outcome state_folder(bool create, std::string* folder);

// The environment variable that places the state folder, for the words
// that tell the user how to move it: XDG_STATE_HOME, or on Windows
// LOCALAPPDATA.
std::string_view state_folder_variable();

// A lock that one process at a time holds on a file of the state folder,
// until it is destroyed or the process ends, however it ends.
class StateLock {
 public:
  // Takes the lock of the file `path`, creating it. Sets *busy, and
  // succeeds without a lock, when another process holds it. Fails with
  // OutputCreateFailed when the file cannot be made or locked.
  static Outcome take(const std::string& path, std::optional<StateLock>* lock, bool* busy);

  StateLock(StateLock&& other) noexcept;
  ~StateLock();

 private:
  // The open file that holds the lock, as the system holds it.
  struct SystemLock;

  explicit StateLock(std::unique_ptr<SystemLock> held);

  std::unique_ptr<SystemLock> held_;
};

// How many processors a run may use: those it is confined to (an affinity
// mask, as nproc counts them: taskset, a container), so that it starts no
// more jobs than it has cores. At least 1.
unsigned usable_processors();

// How many files the process may have open at once. On POSIX systems the
// soft limit is first raised to the hard one (RLIMIT_NOFILE), as far as
// the system lets it; on Windows the count of handles a process may hold.
std::size_t open_files_allowed();

// REQUIRES: install_interrupt_cleanup() has run; no other thread yet
// From here on the first SIGINT, SIGTERM or SIGHUP is only recorded, in any
// thread, and interrupted system calls resume; a second one of the same
// kind ends the process by its default action at once. No temporary is
// noted any more: each write removes its own on failure, so that writes
// may run in several threads. A signal that the caller had set to be
// ignored stays ignored. On Windows the same holds for the console events
// (Ctrl-C, Ctrl-Break, closing the console, logging off, shutting down),
// each recorded as a number of its own.
void record_interrupts();

// The first signal (or console event) recorded since record_interrupts(),
// or 0.
int recorded_interrupt();

// The signal's name, as "SIGINT"; on Windows the console event's, as
// "Ctrl-C".
std::string signal_name(int signal_number);

// Ends the process by `signal_number`, as if its default action had been
// taken when it arrived, so that the caller's shell sees the usual status
// (on Windows, STATUS_CONTROL_C_EXIT, as Windows' own handler ends it).
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_BATCH_SYSTEM_H_
