// What runs in place with one list (or one repair) wrote, kept in the
// user's state folder beside the files rather than beside the shell: a
// later run in place with the same list, started wherever, whatever its
// journal or backup folder, then never converts a module a second time. A
// repair's record is keyed by its kinds (repair_key_text), which no list's
// text is, so that neither kind of run takes the other's for its own.
#ifndef VANDREL_CLI_BATCH_CONVERSION_RECORD_H_
#define VANDREL_CLI_BATCH_CONVERSION_RECORD_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "cli/os/batch_system.h"
#include "pipeline/outcome.h"

namespace vandrel {

class ConversionRecord {
 public:
  // Opens the record of the list whose text hashes to `list_hash` (of the
  // repair whose key text does) in the state folder `folder`; read only,
  // and empty when missing, in a dry run. Fails as JournalFile::open does.
  static Outcome open(const std::string& folder, std::uint64_t list_hash, bool dry_run,
                      std::optional<ConversionRecord>* record);

  // True when a run may have written to the module `key`, now the file
  // `identity`: only then is its content worth reading to know.
  bool may_hold(const std::string& key, const FileIdentity& identity) const;

  // True when a run with this list wrote content hashing to `hash` to the
  // module `key` or to the file `identity`.
  bool holds(const std::string& key, const FileIdentity& identity, std::uint64_t hash) const;

  // Records that the module `key` is about to take content hashing to
  // `hash`; flush() puts it on the disk, before the module is replaced.
  // Nothing in a dry run. May be called from several threads at once, as
  // may wrote() and flush().
  Outcome writing(const std::string& key, std::uint64_t hash);

  // Returns once every line recorded so far is on the disk.
  Outcome flush();

  // Records that the module `key`, now the file `identity`, holds the
  // content hashing to `hash` that a run wrote.
  Outcome wrote(const std::string& key, const FileIdentity& identity, std::uint64_t hash);

  const std::string& path() const { return path_; }

 private:
  ConversionRecord(std::string path, std::optional<JournalFile> file)
      : path_(std::move(path)), file_(std::move(file)) {}

  // Takes one line of earlier runs.
  void take_line(std::string_view line);

  std::string path_;
  std::optional<JournalFile> file_;  // empty in a dry run
  // What earlier runs wrote, by module and by file (device, inode).
  std::map<std::string, std::set<std::uint64_t>> by_key_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::set<std::uint64_t>> by_file_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_CONVERSION_RECORD_H_
