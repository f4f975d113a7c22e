// The module header as trackers write it: a 20-byte song title, 15 or 31
// instrument records of 30 bytes, the song-length byte, the restart byte,
// the 128-entry order table and, after 31 records only, the 4-byte format
// tag. Every header offset is derived here from these sizes.
#ifndef VANDREL_MODULE_MODULE_HEADER_H_
#define VANDREL_MODULE_MODULE_HEADER_H_

#include <cstddef>

namespace vandrel {

inline constexpr std::size_t kTitleOffset = 0;  // the title opens the header
inline constexpr std::size_t kTitleSize = 20;
inline constexpr std::size_t kInstrumentRecordSize = 30;
inline constexpr std::size_t kOrderTableLength = 128;
inline constexpr std::size_t kTagSize = 4;

// Modules without a tag have 15 instrument records; tagged ones 31.
inline constexpr int kUntaggedInstruments = 15;
inline constexpr int kTaggedInstruments = 31;

// Fields of one instrument record, from the record's first byte. Lengths
// and loop positions are big-endian counts of 16-bit words.
inline constexpr std::size_t kRecordNameSize = 22;
inline constexpr std::size_t kRecordLengthOffset = 22;
inline constexpr std::size_t kRecordFinetuneOffset = 24;  // low nibble, signed
inline constexpr std::size_t kRecordVolumeOffset = 25;    // 0..64
inline constexpr std::size_t kRecordLoopStartOffset = 26;
inline constexpr std::size_t kRecordLoopLengthOffset = 28;

// REQUIRES: 1 <= number <= instruments of the module
constexpr std::size_t instrument_record_at(int number) {
  return kTitleSize + static_cast<std::size_t>(number - 1) * kInstrumentRecordSize;
}

// The byte after the last instrument record: how many orders the song plays.
constexpr std::size_t song_length_at(int instruments) {
  return kTitleSize + static_cast<std::size_t>(instruments) * kInstrumentRecordSize;
}

constexpr std::size_t restart_byte_at(int instruments) { return song_length_at(instruments) + 1; }

constexpr std::size_t order_table_at(int instruments) { return restart_byte_at(instruments) + 1; }

// The tag follows the 31-record order table; in a 15-record module these
// bytes are pattern data.
inline constexpr std::size_t kTagOffset = order_table_at(kTaggedInstruments) + kOrderTableLength;

// Detection reads the tag positions whatever the layout turns out to be.
inline constexpr std::size_t kMinimumImageSize = kTagOffset + kTagSize;

constexpr std::size_t pattern_data_at(int instruments) {
  return order_table_at(instruments) + kOrderTableLength +
         (instruments == kTaggedInstruments ? kTagSize : 0);
}

// The offsets every tracker and player agree on.
static_assert(song_length_at(kUntaggedInstruments) == 470);
static_assert(order_table_at(kUntaggedInstruments) == 472);
static_assert(pattern_data_at(kUntaggedInstruments) == 600);
static_assert(song_length_at(kTaggedInstruments) == 950);
static_assert(order_table_at(kTaggedInstruments) == 952);
static_assert(kTagOffset == 1080);
static_assert(pattern_data_at(kTaggedInstruments) == 1084);

}  // namespace vandrel

#endif  // VANDREL_MODULE_MODULE_HEADER_H_
