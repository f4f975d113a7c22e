// Files of several modules brought to the disk by one flush instead of one
// flush a file: the new content of each output, written beside its name,
// and the backups kept of the originals. Once the group is flushed, each
// output is renamed over its name and each folder is flushed once. Each
// system's own: posix/flush_group.cc (syncfs, once for each file system,
// where the kernel reports write errors through it, else fsync of each
// file in a row) and windows/flush_group.cc (FlushFileBuffers of each
// file); flush_group_entries.cc keeps the entries, the same on both.
#ifndef VANDREL_CLI_OS_FLUSH_GROUP_H_
#define VANDREL_CLI_OS_FLUSH_GROUP_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/os/batch_system.h"
#include "cli/os/safe_write.h"
#include "pipeline/outcome.h"

namespace vandrel {

class FlushGroup {
 public:
  FlushGroup();
  // Removes the new files of the outputs that were not placed, and lets go
  // of the files that were replaced: a file renamed over stays open until
  // then, so that the work of freeing its blocks (and of discarding them,
  // on a file system mounted with discard) joins the next flush instead
  // of holding up the flush of this group's folders.
  ~FlushGroup();
  FlushGroup(const FlushGroup&) = delete;
  FlushGroup& operator=(const FlushGroup&) = delete;

  // Writes `content` to a new file beside `path`, as write_output does (a
  // replaced file's attributes carried over, `notice` told each
  // temporary's path before it is made, standard output refused), but
  // flushes nothing and leaves `path` as it is until place(). Sets *entry
  // to the new entry's number. Fails as write_output does, adding nothing.
  Outcome stage(const std::string& path, std::span<const std::byte> content,
                const TemporaryNotice& notice, std::size_t* entry);

  // REQUIRES: `entry` was staged and not placed
  // Gives its new file the permission bits (on Windows the attributes) and
  // the modification time of `original`, as a backup's copy has them;
  // nothing for an entry written through.
  void give_attributes(std::size_t entry, const FileIdentity& original);

  // REQUIRES: `path` is a second name of an original (link_backup)
  // Adds the file at `path` to be flushed with the others. Returns its
  // entry's number.
  std::size_t add_link(const std::string& path);

  // Flushes to the disk every entry that has no failure and was not
  // flushed before. An entry whose flush fails gets the failure
  // (OutputCreateFailed, "cannot flush 'path' to the disk" and why).
  void flush();

  // REQUIRES: `entry` was staged and flushed, without a failure
  // Renames its new file over its path. Fails as write_output does, and
  // the entry gets the failure.
  Outcome place(std::size_t entry);

  // Flushes to the disk the folder that names each of `entries` that has
  // no failure, each folder once. An entry whose folder's flush fails gets
  // the failure ("cannot flush the folder of 'path' to the disk" and why).
  // On Windows each rename is written through, and a link's name with its
  // file: nothing is left to flush.
  void flush_folders(std::span<const std::size_t> entries);

  // The entry's failure; success when it has none.
  const Outcome& failure(std::size_t entry) const;

 private:
  // The new file of a staged output, as each system holds it.
  struct NewFile;
  struct NewFileDeleter {
    void operator()(NewFile* file) const;
  };

  struct Entry {
    enum class Kind {
      Staged,   // a new file beside `path`, to be renamed over it
      Written,  // written through at once (not a file on disk): nothing to do
      Link,     // a second name of an original, to be flushed
    };
    Kind kind = Kind::Staged;
    std::string path;
    std::unique_ptr<NewFile, NewFileDeleter> file;  // Staged
    bool flushed = false;
    Outcome failure;
  };

  // Each system's part of stage(): opens `entry.path` and writes `content`
  // to its new file (Staged), or through it when it is no file on disk
  // (Written).
  static Outcome write_new_file(Entry& entry, std::span<const std::byte> content,
                                const TemporaryNotice& notice);
  // And of place(): renames the new file over its path.
  static Outcome rename_new_file(Entry& entry);

  std::vector<Entry> entries_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_FLUSH_GROUP_H_
