// The journal of a batch: one line per step of each module, appended as the
// run goes, so that a run that was stopped or killed can be taken up again
// by the same command, converting (or repairing) exactly what is not done.
#ifndef VANDREL_CLI_BATCH_BATCH_JOURNAL_H_
#define VANDREL_CLI_BATCH_BATCH_JOURNAL_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/batch/batch_options.h"
#include "cli/os/batch_system.h"
#include "numbers/content_hash.h"
#include "pipeline/outcome.h"

namespace vandrel {

// The journal's file name, in the output or backup folder, or for a run in
// place without a backup in the current directory.
inline constexpr std::string_view kJournalName = ".vandrel-journal";

struct JournalRecord {
  enum class State {
    Writing,  // about to write: the backup, then the output
    Done,     // the output is written
  };
  State state = State::Writing;
  std::string key;                // the module's (see FoundFile::key)
  FileIdentity source;            // the module as it was loaded
  FileIdentity output;            // Done: the output as it was written
  std::uint64_t output_hash = 0;  // Writing in place: the converted bytes'
};

// How a run uses its journal.
struct JournalUse {
  bool dry_run = false;  // read only
  bool again = false;    // earlier runs' records are not taken
  BatchOptions::Target target = BatchOptions::Target::OutputDir;
  std::uint64_t list_hash = 0;  // of the list's text; of repair_key_text for a repair
  bool any_list = false;        // a journal of the target made with any list is taken
  bool repair = false;          // the run repairs the modules
};

class BatchJournal {
 public:
  // Opens the journal at `path`, for reading only in a dry run, and checks
  // that an existing one was made for the same target and the same list
  // text. Fails with InvalidParameterCount when it was not, and as
  // JournalFile::open does. Unless in a dry run, removes the temporary
  // files that earlier runs recorded and did not see to the end; with
  // `again`, then starts the journal over.
  static Outcome open(const std::string& path, const JournalUse& use,
                      std::optional<BatchJournal>* journal);

  // The last record of the module `key`; nullptr when it has none.
  const JournalRecord* last(const std::string& key) const;

  // Appends `record`, flushed to the disk when `flush`; nothing in a dry
  // run. May be called from several threads at once.
  Outcome add(const JournalRecord& record, bool flush);

  // Returns once every record added so far is on the disk; nothing in a
  // dry run. May be called from several threads at once.
  Outcome flush();

  // Appends that the module `key` is about to make the temporary file
  // `temporary` (an absolute path), not flushed: a rerun removes it unless
  // a later record of the module follows. Nothing in a dry run.
  Outcome add_temporary(const std::string& key, const std::string& temporary);

  // Appends that the module `key` keeps its original at `backup` (an
  // absolute path), not flushed. Nothing in a dry run.
  Outcome add_backup(const std::string& key, const std::string& backup);

  // Appends that the original of the module `key` was put back: the
  // module has no record, no backup and no receipt from then on.
  Outcome add_restored(const std::string& key);

  // Appends the receipt of the repair made of the module `key` (one line
  // of JSON), not flushed: the journal's next flushed line takes it to the
  // disk. Nothing in a dry run.
  Outcome add_receipt(const std::string& key, const std::string& receipt);

  // The last record of each module of earlier runs, by key.
  const std::unordered_map<std::string, JournalRecord>& records() const { return last_; }

  // The backup that the module `key` keeps its original in; nullptr when
  // none is recorded.
  const std::string* backup_of(const std::string& key) const {
    const auto found = backups_.find(key);
    return found == backups_.end() ? nullptr : &found->second;
  }

  // The last receipt that earlier runs recorded for the module `key`;
  // nullptr when none did.
  const std::string* receipt_of(const std::string& key) const {
    const auto found = receipts_.find(key);
    return found == receipts_.end() ? nullptr : &found->second;
  }

  const std::string& path() const { return path_; }

 private:
  BatchJournal(std::string path, std::optional<JournalFile> file)
      : path_(std::move(path)), file_(std::move(file)) {}

  // Takes one line of an earlier run's records.
  void take_line(std::string_view line);

  // Appends "WORD KEY" or "WORD KEY VALUE" (a path, a receipt).
  Outcome add_line(std::string_view word, const std::string& key, const std::string* value);

  std::string path_;
  std::optional<JournalFile> file_;  // empty in a dry run
  // The records of earlier runs; records added by this run are not read.
  std::unordered_map<std::string, JournalRecord> last_;
  // By module: the temporary files recorded after its last record.
  std::unordered_map<std::string, std::vector<std::string>> temporaries_;
  // By module: where its original is kept.
  std::unordered_map<std::string, std::string> backups_;
  // By module: the receipt of its last repair.
  std::unordered_map<std::string, std::string> receipts_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_JOURNAL_H_
