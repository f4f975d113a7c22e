// The record's file, "in-place-" and the list's hash in the state folder,
// shared by every run with that list: one line a step, "writing HASH KEY"
// before a module is replaced and "wrote DEVICE INODE HASH KEY" after.
#include "cli/batch/conversion_record.h"

#include <vector>

#include "cli/batch/record_text.h"

namespace vandrel {
namespace {

// take_line compares with the words that writing() and wrote() put first, so changing one would
// make the lines already in users' records pass unread.
constexpr std::string_view kWriting = "writing";
constexpr std::string_view kWrote = "wrote";

// Device and inode alone, so a module that was renamed is still found as the same file.
std::pair<std::uint64_t, std::uint64_t> file_of(const FileIdentity& identity) {
  return {identity.device, identity.inode};
}

// Serves both maps. `find` is used because the maps are const in the callers and a lookup must not
// add an entry.
bool holds_hash(const auto& map, const auto& at, std::uint64_t hash) {
  const auto found = map.find(at);
  return found != map.end() && found->second.contains(hash);
}

}  // namespace

Outcome ConversionRecord::open(const std::string& folder, std::uint64_t list_hash, bool dry_run,
                               std::optional<ConversionRecord>* record) {
  const std::string path = folder + "/in-place-" + hex_field(list_hash);
  std::optional<JournalFile> file;
  std::string text;
  const JournalFile::Access access =
      dry_run ? JournalFile::Access::Read : JournalFile::Access::Shared;
  if (Outcome opened = JournalFile::open(path, access, &file, &text); !opened.ok()) return opened;
  // A dry run drops the file once its text is read; without it writing(), flush() and wrote()
  // succeed and do nothing.
  ConversionRecord opened(path, dry_run ? std::nullopt : std::move(file));
  for_each_whole_line(text, [&](std::string_view line) { opened.take_line(line); });
  // Filled in only after every line is taken, so a failed open leaves *record as it was.
  record->emplace(std::move(opened));
  return Outcome::success();
}

void ConversionRecord::take_line(std::string_view line) {
  const std::vector<std::string_view> fields = fields_of(line);
  std::uint64_t hash = 0;
  // An announced write counts as held even without its "wrote" line: a run stopped between the two
  // may have replaced the module, and the hash tells whether it did. Lines that fit neither form
  // are passed over.
  if (fields.size() == 3 && fields[0] == kWriting && number_field(fields[1], &hash, 16)) {
    if (std::optional<std::string> key = unescaped_field(fields[2])) by_key_[*key].insert(hash);
    return;
  }
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  if (fields.size() == 5 && fields[0] == kWrote && number_field(fields[1], &device) &&
      number_field(fields[2], &inode) && number_field(fields[3], &hash, 16)) {
    // Stored by file before the key is unescaped, so a line with a damaged key still counts for
    // its file.
    by_file_[{device, inode}].insert(hash);
    if (std::optional<std::string> key = unescaped_field(fields[4])) by_key_[*key].insert(hash);
  }
}

bool ConversionRecord::may_hold(const std::string& key, const FileIdentity& identity) const {
  return by_key_.contains(key) || by_file_.contains(file_of(identity));
}

bool ConversionRecord::holds(const std::string& key, const FileIdentity& identity,
                             std::uint64_t hash) const {
  // The content has to match as well: a module whose original was put back hashes differently, so
  // it does not count as converted.
  return holds_hash(by_key_, key, hash) || holds_hash(by_file_, file_of(identity), hash);
}

Outcome ConversionRecord::writing(const std::string& key, std::uint64_t hash) {
  if (!file_) return Outcome::success();
  return file_->append(
      std::string(kWriting) + " " + hex_field(hash) + " " + escaped_field(key) + "\n", false);
}

Outcome ConversionRecord::flush() {
  if (!file_) return Outcome::success();
  return file_->flush();
}

Outcome ConversionRecord::wrote(const std::string& key, const FileIdentity& identity,
                                std::uint64_t hash) {
  if (!file_) return Outcome::success();
  return file_->append(std::string(kWrote) + " " + std::to_string(identity.device) + " " +
                           std::to_string(identity.inode) + " " + hex_field(hash) + " " +
                           escaped_field(key) + "\n",
                       false);
}

}  // namespace vandrel
