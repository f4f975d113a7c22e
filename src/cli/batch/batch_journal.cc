// The journal's text: a heading line that names the target and the list,
// then one record a line, fields separated by spaces, the key with every
// byte outside printable ASCII, the space and '%' written as %XX. A line
// without its line feed (the run was killed while writing it) is passed
// over.
#include "cli/batch/batch_journal.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace vandrel {
namespace {

// Written at the head of a new journal and compared again on reopening. With other text here,
// existing journals would be refused as not being batch journals.
constexpr std::string_view kHeading = "vandrel batch journal 1";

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

// Pads to 16 digits, 255 giving 00000000000000ff; the 17th char holds the terminating NUL.
std::string hex(std::uint64_t value) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

// The closing line feed is part of what open() compares, so a match covers the whole first line.
std::string heading(BatchOptions::Target target, std::uint64_t list_hash) {
  return std::string(kHeading) + " " + std::string(target_word(target)) + " " + hex(list_hash) +
         "\n";
}

// Escaping the space keeps a key in one field, and escaping '%' keeps the text reversible: "a b%"
// becomes "a%20b%25". The byte is taken as unsigned because a negative char would give a wrong
// index into kHex.
std::string escaped(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F && byte != '%') {
      text.push_back(c);
    } else {
      text.push_back('%');
      text.push_back(kHex[byte >> 4]);
      text.push_back(kHex[byte & 0x0F]);
    }
  }
  return text;
}

// Reverses escaped(); a malformed escape gives nullopt, which makes parsed() drop the whole
// record.
std::optional<std::string> unescaped(std::string_view text) {
  std::string key;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      key.push_back(text[i]);
      continue;
    }
    unsigned value = 0;
    // Two digits must follow the '%': "%4" stops here, before from_chars could read past the end.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    // The end check catches a half-read escape: "%4G" parses as 4 but stops one character early.
    if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
    key.push_back(static_cast<char>(value));
    i += 2;
  }
  return key;
}

void append_identity(const FileIdentity& identity, std::string* line) {
  *line += " " + std::to_string(identity.device) + " " + std::to_string(identity.inode) + " " +
           std::to_string(identity.size) + " " + std::to_string(identity.modified_ns);
}

// The fields are views into `line`, whose text must outlive them. Two spaces in a row give an
// empty field, while a single space at the end adds none.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    fields.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return fields;
}

// The number must fill the whole text, so "12x" and empty text fail. A failed call may still have
// changed *value.
template <typename Number>
bool number_of(std::string_view text, Number* value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Reads the order that append_identity() writes, and needs at least four fields; the two functions
// must change together.
bool identity_of_fields(std::span<const std::string_view> fields, FileIdentity* identity) {
  return number_of(fields[0], &identity->device) && number_of(fields[1], &identity->inode) &&
         number_of(fields[2], &identity->size) && number_of(fields[3], &identity->modified_ns);
}

// One record line, without its line feed; nullopt when it is none.
std::optional<JournalRecord> parsed(std::string_view line) {
  const std::vector<std::string_view> fields = fields_of(line);
  // Eleven fields: the state word, the key, four numbers for each of the two identities, and the
  // hash.
  if (fields.size() != 11) return std::nullopt;
  JournalRecord record;
  if (fields[0] == "done") {
    record.state = JournalRecord::State::Done;
  } else if (fields[0] != "writing") {
    return std::nullopt;
  }
  std::optional<std::string> key = unescaped(fields[1]);
  const std::span<const std::string_view> all(fields);
  if (!key || !identity_of_fields(all.subspan(2, 4), &record.source) ||
      !identity_of_fields(all.subspan(6, 4), &record.output) ||
      !number_of(fields[10], &record.output_hash, 16)) {
    return std::nullopt;
  }
  record.key = std::move(*key);
  return record;
}

// The inverse of parsed(): a line reads like "writing a%20b 1 2 3 4 5 6 7 8 00000000000000ff". A
// field added here must be added there too, with its count.
std::string line_of(const JournalRecord& record) {
  std::string line = record.state == JournalRecord::State::Done ? "done " : "writing ";
  line += escaped(record.key);
  append_identity(record.source, &line);
  append_identity(record.output, &line);
  line += " " + hex(record.output_hash) + "\n";
  return line;
}

// FNV-1a over 64-bit little-endian words, then over the bytes that are
// left, then the length; byte(i) gives byte i of `size`.
template <typename Byte>
std::uint64_t hash_of(std::size_t size, Byte byte) {
  constexpr std::uint64_t kPrime = 0x100000001b3;
  std::uint64_t hash = 0xcbf29ce484222325;
  std::size_t at = 0;
  // Eleven bytes make one word here and leave three for the byte loop. Building words by shifts
  // gives the same hash whatever the machine's byte order.
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) word |= std::uint64_t{byte(at + i)} << (8 * i);
    hash = (hash ^ word) * kPrime;
  }
  for (; at < size; ++at) hash = (hash ^ byte(at)) * kPrime;
  return (hash ^ size) * kPrime;
}

}  // namespace

std::uint64_t content_hash(std::span<const std::uint8_t> bytes) {
  return hash_of(bytes.size(), [&](std::size_t i) { return bytes[i]; });
}

std::uint64_t content_hash(std::string_view text) {
  // The cast makes chars of 0x80 and above count as 128..255, so both overloads give equal bytes
  // the same hash.
  return hash_of(text.size(), [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); });
}

Outcome BatchJournal::open(const std::string& path, bool dry_run, BatchOptions::Target target,
                           std::uint64_t list_hash, std::optional<BatchJournal>* journal) {
  std::optional<JournalFile> file;
  std::string text;
  const JournalFile::Access access =
      dry_run ? JournalFile::Access::Read : JournalFile::Access::Append;
  if (Outcome opened = JournalFile::open(path, access, &file, &text); !opened.ok()) return opened;
  const std::string expected = heading(target, list_hash);
  // Empty text counts as a new journal. Any other text must begin with exactly this run's heading,
  // or the run is refused before anything is appended.
  if (!text.empty() && !text.starts_with(expected)) {
    const bool ours = text.starts_with(kHeading);
    return Outcome::failure(
        ExitStatus::InvalidParameterCount,
        "the journal '" + path + "' " +
            (ours ? "belongs to a run with another orders list or another target: finish that "
                    "run with its own arguments, or see \"Starting over\" in vandrel(1)"
                  : "is not a journal of a vandrel batch; it is left as it is"));
  }
  // Without a file, a dry run's journal can still answer last(), while add() does nothing.
  BatchJournal opened(path, dry_run ? std::nullopt : std::move(file));
  if (text.empty() && opened.file_) {
    if (Outcome written = opened.file_->append(expected, false); !written.ok()) return written;
  }
  std::string_view rest(text);
  // Text that is not empty was found above to start with `expected`, so this cannot remove too
  // much.
  if (!rest.empty()) rest.remove_prefix(expected.size());
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) break;
    if (std::optional<JournalRecord> record = parsed(rest.substr(0, end))) {
      // The key is copied first because the next line moves the record that holds it.
      std::string key = record->key;
      // Later lines replace earlier ones: "writing" followed by "done" for one key leaves Done.
      // Lines that do not parse are skipped, and reading goes on after them.
      opened.last_.insert_or_assign(std::move(key), std::move(*record));
    }
    rest.remove_prefix(end + 1);
  }
  journal->emplace(std::move(opened));
  return Outcome::success();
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

}  // namespace vandrel
