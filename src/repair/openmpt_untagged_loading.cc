// The 15-instrument (Soundtracker) loader as modelled: the header's sanity
// checks, the records with loop starts in bytes, the pattern count with
// the unplayed patterns looked at, the size the file must have, the tempo
// byte, what the guess of the tracker reads, the patterns and the samples,
// which start at their loop.
#include <algorithm>
#include <optional>

#include "repair/openmpt_reading.h"

namespace vandrel {
namespace {

constexpr int kRecords = 15;
constexpr std::size_t kTitleSize = 20;
constexpr std::size_t kNameSize = 22;
constexpr std::size_t kSongLengthAt = 470;
constexpr std::size_t kPatternStart = 600;
constexpr int kDefaultTempo = 0x78;

// Bytes 01..1F and 80..FF: what the loader counts as no text.
int bytes_not_text(const OpenmptFile& file, std::size_t at, std::size_t count) {
  int found = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const std::uint8_t byte = file.at(i);
    if (byte != 0 && (byte < 0x20 || byte >= 0x80)) ++found;
  }
  return found;
}

// The header's checks: names mostly text, records a Soundtracker can have,
// some sound, a song of at most 128 orders of 64 patterns.
bool header_passes(const OpenmptFile& file) {
  int not_text = bytes_not_text(file, 0, kTitleSize);
  if (not_text > 5) return false;
  unsigned length_words = 0, volumes = 0;
  for (int number = 1; number <= kRecords; ++number) {
    const std::size_t at =
        kOpenmptRecordsAt + static_cast<std::size_t>(number - 1) * kOpenmptRecordSize;
    not_text += bytes_not_text(file, at, kNameSize);
    const OpenmptRecord record = openmpt_record(file, number, true);
    if (not_text > 48 || record.volume_byte > 64 || record.finetune_byte != 0 ||
        record.length_words > 32768) {
      return false;
    }
    length_words += record.length_words;
    volumes |= static_cast<unsigned>(record.volume_byte);
  }
  if (length_words == 0 || volumes == 0) return false;
  const int orders = file.at(kSongLengthAt);
  const int tempo = file.at(kSongLengthAt + 1);
  if (orders > 128 || tempo > 220) return false;
  int largest = 0;
  for (std::size_t i = 0; i < kOpenmptOrderTableSize; ++i) {
    largest = std::max<int>(largest, file.at(kSongLengthAt + 2 + i));
  }
  if (largest > 63) return false;
  return !(tempo == 0 && orders == 0 && largest == 0);
}

}  // namespace

std::optional<OpenmptLoading> load_untagged_as_openmpt(const OpenmptFile& file) {
  if (!file.holds(0, kPatternStart) || !header_passes(file) ||
      !openmpt_pattern_valid(file, kPatternStart, 16, 15)) {
    return std::nullopt;
  }
  OpenmptLoading loading;
  loading.reader = OpenmptReader::kUntagged;
  loading.channels = 4;
  std::vector<OpenmptRecord> records;
  std::size_t sample_bytes = 0;
  for (int number = 1; number <= kRecords; ++number) {
    OpenmptRecord record = openmpt_record(file, number, true);
    // The loop's start is counted in bytes here; whether it loops at all
    // is still decided as the record reads in words.
    if (record.loop_length_words > 1) {
      const bool loops = record.loop_end > record.loop_start;
      record.loop_start = record.loop_start_words;
      record.loop_end = std::min<std::size_t>(
          record.loop_start_words + std::size_t{record.loop_length_words} * 2, record.length);
      if (record.loop_start >= record.loop_end) record.loop_start = record.loop_end = 0;
      if (!loops) record.loop_end = record.loop_start;
    }
    loading.version_clues.push_back(
        static_cast<std::uint32_t>(record.length_words > 4999 || record.loop_start_words > 9999));
    sample_bytes += record.length;
    records.push_back(record);
  }
  std::array<std::uint8_t, kOpenmptOrderTableSize> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = file.at(kSongLengthAt + 2 + i);
  const int orders = file.at(kSongLengthAt);
  const int tempo = file.at(kSongLengthAt + 1);
  const OpenmptPatternCount count =
      openmpt_pattern_count(file, table, orders, sample_bytes, kPatternStart, 4, 0, true);
  if (tempo == 0 && orders == 0 && count.patterns <= 1) return std::nullopt;
  // Up to 64 KiB may be missing, as in some broken files.
  const std::size_t needed =
      static_cast<std::size_t>(count.patterns) * kOpenmptFourChannelPatternSize + sample_bytes;
  if (!file.holds(kPatternStart, needed - std::min<std::size_t>(needed, 65536))) {
    return std::nullopt;
  }
  loading.orders = count.orders;
  // A tempo byte of 0, and the one of a known file, mean the default.
  const char known_title[] = "jjk55";
  bool known = true;
  for (std::size_t i = 0; i < sizeof known_title; ++i) {
    known = known && file.at(i) == static_cast<std::uint8_t>(known_title[i]);
  }
  loading.modes.tempo = tempo == 0 || known ? kDefaultTempo : tempo;
  loading.modes.protracker = true;
  loading.modes.ignore_panning = true;
  loading.modes.sample_swap = true;

  // The guess reads each pattern's cells, and whether the song plays it;
  // a file with much that is no cell data in its played patterns is refused.
  int not_cells = 0;
  for (int pattern = 0; pattern < count.patterns; ++pattern) {
    const bool played =
        std::find(count.orders.begin(), count.orders.end(), pattern) != count.orders.end();
    loading.version_clues.push_back(played);
    const std::size_t at =
        kPatternStart + static_cast<std::size_t>(pattern) * kOpenmptFourChannelPatternSize;
    for (std::size_t cell = 0; cell < 256; ++cell) {
      const std::array<std::uint8_t, 4> bytes = file.cell(at + cell * kOpenmptCellSize);
      const bool empty = bytes == std::array<std::uint8_t, 4>{};
      if (played && (bytes[0] & 0xF0) != 0) ++not_cells;
      loading.version_clues.push_back(std::uint32_t{bytes[0] & 0xF0u} | std::uint32_t{empty} << 8 |
                                      std::uint32_t{bytes[2] & 0x0Fu} << 12 |
                                      std::uint32_t{bytes[3]} << 16);
    }
  }
  if (not_cells > 512) return std::nullopt;
  for (int pattern = 0; pattern < count.patterns; ++pattern) {
    loading.patterns.push_back(openmpt_cells(
        file, kPatternStart + static_cast<std::size_t>(pattern) * kOpenmptFourChannelPatternSize,
        256));
  }
  // A sample plays from its loop's start (where the loop start was read
  // in bytes and the loop ends after it, whether the sample loops or not).
  std::size_t at =
      kPatternStart + static_cast<std::size_t>(count.patterns) * kOpenmptFourChannelPatternSize;
  for (const OpenmptRecord& record : records) {
    loading.samples.push_back(openmpt_sample(
        file, at + record.loop_start, record.length - record.loop_start, 0,
        record.loop_end - record.loop_start, record.finetune_byte, record.volume_byte));
    at += record.length;
  }
  return loading;
}

}  // namespace vandrel
