// The pieces that libopenmpt's two module loaders share, as modelled for
// openmpt_loading.h: the file read with zeros past its end, a cell as it is
// decoded, a record as it is converted, the pattern count from the order
// table and the file's size, the patterns and the samples' data.
#ifndef VANDREL_REPAIR_OPENMPT_READING_H_
#define VANDREL_REPAIR_OPENMPT_READING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "repair/openmpt_loading.h"

namespace vandrel {

// The file's bytes; a read past its end gives zeros, as the loaders' reads do.
class OpenmptFile {
 public:
  explicit OpenmptFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool holds(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint8_t at(std::size_t offset) const {
    return offset < bytes_.size() ? bytes_[offset] : std::uint8_t{0};
  }
  // A big-endian 16-bit number.
  unsigned word(std::size_t offset) const { return unsigned{at(offset)} << 8 | at(offset + 1); }
  std::array<std::uint8_t, 4> cell(std::size_t offset) const {
    return {at(offset), at(offset + 1), at(offset + 2), at(offset + 3)};
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Order entries that name no pattern: "+++" and "---" of libopenmpt's songs.
inline constexpr int kOpenmptSkipOrder = 0xFFFE;
inline constexpr int kOpenmptStopOrder = 0xFFFF;

// Header offsets both loaders read.
inline constexpr std::size_t kOpenmptRecordsAt = 20;
inline constexpr std::size_t kOpenmptRecordSize = 30;
inline constexpr std::size_t kOpenmptOrderTableSize = 128;
inline constexpr std::size_t kOpenmptCellSize = 4;
inline constexpr std::size_t kOpenmptFourChannelPatternSize = 64 * 4 * kOpenmptCellSize;

// The note of a cell's period: 0 for none (period 0 or 0xFFF), else the
// period table's nearest note, 1 for its first.
int openmpt_note(std::array<std::uint8_t, 4> cell);

// A note of the three octaves C-1..B-3, or no note at all.
bool openmpt_amiga_note(int note);

// A cell as the loader decodes it: note, the sample number from five bits,
// the effect and its parameter, one byte each.
std::uint32_t openmpt_cell(std::array<std::uint8_t, 4> cell);

// A record as the loaders convert it, before the data is read.
struct OpenmptRecord {
  unsigned length_words = 0;  // as stored
  unsigned loop_start_words = 0;
  unsigned loop_length_words = 0;
  int finetune_byte = 0;
  int volume_byte = 0;
  std::size_t length = 0;  // in bytes; 0 for a record of one word
  std::size_t loop_start = 0;
  std::size_t loop_end = 0;  // both 0 when the sample does not loop
};

// Record `number` (from 1). `four_channels`: the tagged loader drops a loop
// of at most 8 bytes at the start of a longer sample in a 4-channel file.
OpenmptRecord openmpt_record(const OpenmptFile& file, int number, bool four_channels);

// What the pattern count gives.
struct OpenmptPatternCount {
  int patterns = 0;
  int channels = 0;         // 8 for a file taken as Mod's Grave's
  std::vector<int> orders;  // the played entries, "+++" and "---" where so read
};

// The pattern count of a file whose orders `table` (128 entries) play
// `song_orders` of them, whose patterns start at `pattern_start` with
// `channels` channels and whose records' data make `sample_bytes`.
// `mods_grave_sample_bytes` is 0, or the data the records announce in an
// M.K. file that may be Mod's Grave's; `validate_hidden`: look at
// unplayed patterns whatever the file's size (15 instruments).
OpenmptPatternCount openmpt_pattern_count(const OpenmptFile& file,
                                          std::span<const std::uint8_t> table, int song_orders,
                                          std::size_t sample_bytes, std::size_t pattern_start,
                                          int channels, std::size_t mods_grave_sample_bytes,
                                          bool validate_hidden);

// True when the 4-channel pattern at `offset` lies in the file and at most
// `threshold` of its cells have a sample number above `highest` (15 or 31)
// in its high bits.
bool openmpt_pattern_valid(const OpenmptFile& file, std::size_t offset, int threshold, int highest);

// The first `count` cells from `offset` on, decoded, in storage order.
std::vector<std::uint32_t> openmpt_cells(const OpenmptFile& file, std::size_t offset,
                                         std::size_t count);

// `length` bytes of sample data from `offset` on, with the record's loop
// made to fit them, as a loaded sample is.
OpenmptSample openmpt_sample(const OpenmptFile& file, std::size_t offset, std::size_t length,
                             std::size_t loop_start, std::size_t loop_end, int finetune,
                             int volume);

// The two loaders: the loading, or nothing when the loader refuses the file.
std::optional<OpenmptLoading> load_tagged_as_openmpt(const OpenmptFile& file);
std::optional<OpenmptLoading> load_untagged_as_openmpt(const OpenmptFile& file);

}  // namespace vandrel

#endif  // VANDREL_REPAIR_OPENMPT_READING_H_
