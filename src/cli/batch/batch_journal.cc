// The journal's text: a heading line that names the target and the list
// (or the repair), then one record a line (see record_text.h): a module's
// step, the path of a temporary file about to be made or of its backup, or
// the receipt of its repair. A line without its line feed (the
// run was killed while writing it) is passed over.
#include "cli/batch/batch_journal.h"

#include <vector>

#include "cli/batch/record_text.h"

namespace vandrel {
namespace {

constexpr std::string_view kHeading = "vandrel batch journal 1";
// The line that names a temporary file before it is made.
constexpr std::string_view kTemporaryWord = "temporary";
// The line that names a module's backup, before it is made.
constexpr std::string_view kBackupWord = "backup";
// The line that says a module's original was put back.
constexpr std::string_view kRestoredWord = "restored";
// The line that holds the receipt of a module's repair.
constexpr std::string_view kReceiptWord = "receipt";

// These words are stored in the heading and compared on reopening, so changing one makes the
// journals of that target unusable. InPlace leaves the switch for the last return, which gives
// every path a value.
std::string_view target_word(BatchOptions::Target target) {
  switch (target) {
    case BatchOptions::Target::OutputDir:
      return "output-dir";
    case BatchOptions::Target::InPlaceBackup:
      return "in-place-backup";
    case BatchOptions::Target::InPlace:
      break;
  }
  return "in-place";
}

std::string heading(BatchOptions::Target target, std::uint64_t list_hash) {
  return std::string(kHeading) + " " + std::string(target_word(target)) + " " +
         hex_field(list_hash) + "\n";
}

// True when `line` is a whole heading: the words, a target and a hash.
bool is_heading(std::string_view line) {
  const std::vector<std::string_view> fields = fields_of(line);
  std::uint64_t hash = 0;
  return line.starts_with(std::string(kHeading) + " ") && fields.size() == 6 &&
         (fields[4] == target_word(BatchOptions::Target::OutputDir) ||
          fields[4] == target_word(BatchOptions::Target::InPlaceBackup) ||
          fields[4] == target_word(BatchOptions::Target::InPlace)) &&
         fields[5].size() == 16 && number_field(fields[5], &hash, 16);
}

// Why a journal whose text does not begin with the heading of this run
// (a repair when `repair`) is refused: another run's, damaged, or not a
// journal at all.
std::string refusal(std::string_view text, bool repair) {
  const std::size_t end = text.find('\n');
  const std::string_view first = text.substr(0, end);
  if (end != std::string_view::npos && is_heading(first)) {
    return std::string(repair ? "belongs to another run (a conversion, a repair of other kinds, "
                                "or another target)"
                              : "belongs to a run with another orders list or another target") +
           ": finish that run with its own arguments, or see \"Starting over\" in vandrel(1)";
  }
  const std::string whole_words = std::string(kHeading) + " ";
  const bool ours = first.starts_with(whole_words) || whole_words.starts_with(first);
  if (!ours || first.empty()) return "is not a journal of a vandrel batch; it is left as it is";
  return "is damaged: its first line is cut short (the run that made it was stopped, or its "
         "disk or the file-size limit cut it); remove it to start over, or run the same "
         "command with --again";
}

void append_identity(const FileIdentity& identity, std::string* line) {
  *line += " " + std::to_string(identity.device) + " " + std::to_string(identity.inode) + " " +
           std::to_string(identity.size) + " " + std::to_string(identity.modified_ns);
}

bool identity_of_fields(std::span<const std::string_view> fields, FileIdentity* identity) {
  return number_field(fields[0], &identity->device) && number_field(fields[1], &identity->inode) &&
         number_field(fields[2], &identity->size) &&
         number_field(fields[3], &identity->modified_ns);
}

// One record line, without its line feed; nullopt when it is none.
std::optional<JournalRecord> parsed(std::string_view line) {
  const std::vector<std::string_view> fields = fields_of(line);
  if (fields.size() != 11) return std::nullopt;
  JournalRecord record;
  if (fields[0] == "done") {
    record.state = JournalRecord::State::Done;
  } else if (fields[0] != "writing") {
    return std::nullopt;
  }
  std::optional<std::string> key = unescaped_field(fields[1]);
  const std::span<const std::string_view> all(fields);
  if (!key || !identity_of_fields(all.subspan(2, 4), &record.source) ||
      !identity_of_fields(all.subspan(6, 4), &record.output) ||
      !number_field(fields[10], &record.output_hash, 16)) {
    return std::nullopt;
  }
  record.key = std::move(*key);
  return record;
}

std::string line_of(const JournalRecord& record) {
  std::string line = record.state == JournalRecord::State::Done ? "done " : "writing ";
  line += escaped_field(record.key);
  append_identity(record.source, &line);
  append_identity(record.output, &line);
  line += " " + hex_field(record.output_hash) + "\n";
  return line;
}

}  // namespace

Outcome BatchJournal::open(const std::string& path, const JournalUse& use,
                           std::optional<BatchJournal>* journal) {
  std::optional<JournalFile> file;
  std::string text;
  const JournalFile::Access access =
      use.dry_run ? JournalFile::Access::Read : JournalFile::Access::Append;
  if (Outcome opened = JournalFile::open(path, access, &file, &text); !opened.ok()) return opened;
  const std::string expected = heading(use.target, use.list_hash);
  const std::string_view first(text.data(), text.find('\n') + 1);
  const bool matches = use.any_list
                           ? first.starts_with(std::string(kHeading) + " " +
                                               std::string(target_word(use.target)) + " ") &&
                                 is_heading(first.substr(0, first.size() - 1))
                           : first == expected;
  if (!use.again && !text.empty() && !matches) {
    return Outcome::failure(ExitStatus::InvalidParameterCount,
                            "the journal '" + path + "' " + refusal(text, use.repair));
  }
  BatchJournal opened(path, use.dry_run ? std::nullopt : std::move(file));
  std::string_view rest(text);
  if (matches) rest.remove_prefix(first.size());
  for_each_whole_line(rest, [&](std::string_view line) { opened.take_line(line); });
  if (opened.file_) {
    // What a killed run was writing goes before any job starts.
    for (const auto& [key, paths] : opened.temporaries_) {
      for (const std::string& temporary : paths) remove_recorded_temporary(temporary);
    }
    opened.temporaries_.clear();
    Outcome begun = Outcome::success();
    if (use.again && !text.empty()) {
      begun = opened.file_->start_over(expected);
    } else if (text.empty()) {
      begun = opened.file_->append(expected, false);
    }
    if (!begun.ok()) return begun;
  }
  if (use.again) opened.last_.clear();
  journal->emplace(std::move(opened));
  return Outcome::success();
}

void BatchJournal::take_line(std::string_view line) {
  const std::vector<std::string_view> fields = fields_of(line);
  if (fields.size() == 3 &&
      (fields[0] == kTemporaryWord || fields[0] == kBackupWord || fields[0] == kReceiptWord)) {
    std::optional<std::string> key = unescaped_field(fields[1]);
    std::optional<std::string> value = unescaped_field(fields[2]);
    if (!key || !value) return;
    if (fields[0] == kTemporaryWord) {
      temporaries_[*key].push_back(std::move(*value));
    } else if (fields[0] == kBackupWord) {
      backups_[*key] = std::move(*value);
    } else {
      receipts_[*key] = std::move(*value);
    }
    return;
  }
  if (fields.size() == 2 && fields[0] == kRestoredWord) {
    if (std::optional<std::string> key = unescaped_field(fields[1])) {
      last_.erase(*key);
      backups_.erase(*key);
      receipts_.erase(*key);
    }
    return;
  }
  if (std::optional<JournalRecord> record = parsed(line)) {
    // A later step ends what the earlier one was writing.
    temporaries_.erase(record->key);
    std::string key = record->key;
    last_.insert_or_assign(std::move(key), std::move(*record));
  }
}

// The pointer leads into last_, which add() does not touch, so it stays good while the journal
// exists and is not moved.
const JournalRecord* BatchJournal::last(const std::string& key) const {
  const auto found = last_.find(key);
  return found == last_.end() ? nullptr : &found->second;
}

Outcome BatchJournal::add(const JournalRecord& record, bool flush) {
  if (!file_) return Outcome::success();
  // The record goes out as one whole line in a single append call.
  return file_->append(line_of(record), flush);
}

Outcome BatchJournal::flush() {
  if (!file_) return Outcome::success();
  return file_->flush();
}

Outcome BatchJournal::add_line(std::string_view word, const std::string& key,
                               const std::string* value) {
  if (!file_) return Outcome::success();
  std::string line = std::string(word) + " " + escaped_field(key);
  if (value != nullptr) line += " " + escaped_field(*value);
  return file_->append(line + "\n", false);
}

Outcome BatchJournal::add_temporary(const std::string& key, const std::string& temporary) {
  return add_line(kTemporaryWord, key, &temporary);
}

Outcome BatchJournal::add_backup(const std::string& key, const std::string& backup) {
  return add_line(kBackupWord, key, &backup);
}

Outcome BatchJournal::add_restored(const std::string& key) {
  return add_line(kRestoredWord, key, nullptr);
}

Outcome BatchJournal::add_receipt(const std::string& key, const std::string& receipt) {
  return add_line(kReceiptWord, key, &receipt);
}

}  // namespace vandrel
