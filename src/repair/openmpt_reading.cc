// The shared pieces of the two loaders: cells, records, the pattern count
// and the samples, each as libopenmpt 0.6's Load_mod.cpp reads them.
#include "repair/openmpt_reading.h"

#include <algorithm>

#include "module/period_table.h"

namespace vandrel {

// These helpers turn raw file bytes into the values that loadings are compared by. Cells are
// packed into one integer each, and records become byte lengths and loops, which openmpt_sample
// later clips to the data length it is given. The pattern count weighs the order table against the
// file's size, using openmpt_pattern_valid where the size alone does not settle it. Reads go
// through OpenmptFile, so a short file yields zeros instead of failing.
int openmpt_note(std::array<std::uint8_t, 4> cell) {
  // The period has 12 bits; the high nibble of the first byte is left out because openmpt_cell
  // takes a sample bit from it.
  const int period = (cell[0] & 0x0F) << 8 | cell[1];
  if (period == 0 || period == 0xFFF) return 0;
  return nearest_note(period) + 1;
}

bool openmpt_amiga_note(int note) {
  // Notes count from 1, so one is taken off before comparing with the period table's indexes.
  return note == 0 || (note - 1 >= kNoteC1 && note - 1 <= kNoteB3);
}

std::uint32_t openmpt_cell(std::array<std::uint8_t, 4> cell) {
  // Bytes 0x11 and 0x2C in places 0 and 2 give sample 16 + 2 = 18, leaving 0xC as the effect.
  const std::uint32_t sample = (cell[2] >> 4) | (cell[0] & 0x10);
  return static_cast<std::uint32_t>(openmpt_note(cell)) | sample << 8 |
         std::uint32_t{cell[2] & 0x0Fu} << 16 | std::uint32_t{cell[3]} << 24;
}

OpenmptRecord openmpt_record(const OpenmptFile& file, int number, bool four_channels) {
  const std::size_t at =
      kOpenmptRecordsAt + static_cast<std::size_t>(number - 1) * kOpenmptRecordSize;
  OpenmptRecord record;
  record.length_words = file.word(at + 22);
  record.finetune_byte = file.at(at + 24);
  record.volume_byte = file.at(at + 25);
  record.loop_start_words = file.word(at + 26);
  record.loop_length_words = file.word(at + 28);
  std::size_t length = std::size_t{record.length_words} * 2;
  std::size_t start = std::size_t{record.loop_start_words} * 2;
  const std::size_t loop_length = std::size_t{record.loop_length_words} * 2;
  // A loop start that only fits when read in bytes is read in bytes.
  if (loop_length > 2 && start + loop_length > length && start / 2 + loop_length <= length) {
    // With length 1000, stored start 800 and loop length 600, the loop would end at 1400; a start
    // of 400 makes it end at exactly 1000.
    start /= 2;
  }
  // From here the length is 0 or at least 4, and a record of length 0 returns with no loop.
  if (length == 2) length = 0;
  record.length = length;
  if (length == 0) return record;
  std::size_t end = start + loop_length;
  if (start >= length) start = length - 1;
  // The test start > end comes first because the unsigned subtraction would wrap. The usual "no
  // loop" of one word, 0 to 2, is dropped here by end < 4.
  if (start > end || end < 4 || end - start < 4) start = end = 0;
  if (four_channels && end <= 8 && start == 0 && length > end) end = 0;
  if (end > start) {
    record.loop_start = start;
    record.loop_end = end;
  }
  return record;
}

bool openmpt_pattern_valid(const OpenmptFile& file, std::size_t offset, int threshold,
                           int highest) {
  // Needed because reads past the end give zeros, which would pass as well-formed cells.
  if (!file.holds(offset, kOpenmptFourChannelPatternSize)) return false;
  // For 15, bit 4 of a cell's first byte must be clear too; for 31 it may be set.
  const std::uint8_t high_bits = highest == 15 ? 0xF0 : 0xE0;
  int malformed = 0;
  for (std::size_t at = offset; at < offset + kOpenmptFourChannelPatternSize;
       at += kOpenmptCellSize) {
    if ((file.at(at) & high_bits) != 0) ++malformed;
  }
  return malformed <= threshold;
}

OpenmptPatternCount openmpt_pattern_count(const OpenmptFile& file,
                                          std::span<const std::uint8_t> table, int song_orders,
                                          std::size_t sample_bytes, std::size_t pattern_start,
                                          int channels, std::size_t mods_grave_sample_bytes,
                                          bool validate_hidden) {
  // Below 128: the largest entry, and its value where it first grew inside
  // the song; and the largest of all entries.
  int counted = 0, played = 0, all = 0;
  // If the song plays 2 orders and the table starts 0, 1, 5, then played ends at 2 and counted at
  // 6: patterns 2 to 5 are named only after the song's end.
  for (int order = 0; order < static_cast<int>(kOpenmptOrderTableSize); ++order) {
    const int entry = table[static_cast<std::size_t>(order)];
    if (entry < 128 && counted <= entry) {
      counted = entry + 1;
      if (order < song_orders) played = counted;
    }
    all = std::max(all, entry + 1);
  }
  OpenmptPatternCount count;
  count.channels = channels;
  count.orders.assign(table.begin(), table.begin() + song_orders);
  const std::size_t pattern_bytes = 64 * kOpenmptCellSize;  // of one channel
  const std::size_t without_patterns = sample_bytes + pattern_start;
  // Drops an odd last byte, so one byte of padding does not spoil the match below.
  const std::size_t even_size = file.size() & ~std::size_t{1};
  if (mods_grave_sample_bytes != 0 &&
      mods_grave_sample_bytes + pattern_start +
              static_cast<std::size_t>(counted) * 8 * pattern_bytes ==
          even_size) {
    // Ten patterns of 8 channels take 20480 bytes. The check looks 10240 bytes in, where 4-channel
    // patterns would have ended, and wants pattern data there too.
    if (openmpt_pattern_valid(
            file, pattern_start + static_cast<std::size_t>(counted) * 4 * pattern_bytes, 16, 31)) {
      count.channels = 8;
    }
  } else if (counted != played &&
             (validate_hidden || without_patterns + static_cast<std::size_t>(played) *
                                                        static_cast<std::size_t>(channels) *
                                                        pattern_bytes ==
                                     file.size())) {
    // Tests the first pattern after the played ones. If it runs past the file's end or over 64 of
    // its 256 cells are malformed, the unplayed patterns are not counted.
    if (!openmpt_pattern_valid(file,
                               pattern_start + static_cast<std::size_t>(played) *
                                                   static_cast<std::size_t>(channels) *
                                                   pattern_bytes,
                               64, 31)) {
      counted = played;
    }
  }
  // Must follow the choice of 8 channels, since the size is worked out from count.channels.
  // Entries of 128 and up count as patterns only on an exact match.
  if (all > counted && without_patterns + static_cast<std::size_t>(all) *
                                              static_cast<std::size_t>(count.channels) *
                                              pattern_bytes ==
                           file.size()) {
    counted = all;
  } else if (all >= 0xFF) {
    // Reached only when the size did not confirm such high pattern numbers, so 0xFE and 0xFF are
    // read as markers.
    for (int& entry : count.orders) {
      if (entry == 0xFE) entry = kOpenmptSkipOrder;
      if (entry == 0xFF) entry = kOpenmptStopOrder;
    }
  }
  count.patterns = counted;
  return count;
}

std::vector<std::uint32_t> openmpt_cells(const OpenmptFile& file, std::size_t offset,
                                         std::size_t count) {
  std::vector<std::uint32_t> cells;
  cells.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    cells.push_back(openmpt_cell(file.cell(offset + i * kOpenmptCellSize)));
  }
  return cells;
}

OpenmptSample openmpt_sample(const OpenmptFile& file, std::size_t offset, std::size_t length,
                             std::size_t loop_start, std::size_t loop_end, int finetune,
                             int volume) {
  OpenmptSample sample;
  sample.data.reserve(length);
  for (std::size_t i = 0; i < length; ++i) sample.data.push_back(file.at(offset + i));
  // If clipping leaves the end at or before the start, the sample keeps its default of no loop.
  loop_end = std::min(loop_end, length);
  if (loop_start < loop_end) {
    sample.loop_start = loop_start;
    sample.loop_end = loop_end;
  }
  sample.finetune = finetune;
  sample.volume = std::min(volume, 64);
  return sample;
}

}  // namespace vandrel
