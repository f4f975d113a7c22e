// The tests of packed-module formats that carry no signature of their own
// (or only a tag of the family): sample records within their limits, order
// lists and pattern addresses that agree, and pattern data whose cells a
// tracker could have written. Offsets and limits are those of the players'
// unpackers.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "module/foreign/packed_bytes.h"
#include "module/foreign/packer_probes.h"

namespace vandrel {
namespace {

using namespace std::string_view_literals;

constexpr int kMaxWordBytes = 0xFFFF;  // what a length of 16-bit words, doubled, may reach

// The arguments are 16-bit words already doubled in int, so they reach 131070 without wrapping. A
// stored word of 0x7FFF gives 65534 and passes, while 0x8000 gives 65536 and is reported.
bool any_above_64k(int a, int b, int c) {
  return a > kMaxWordBytes || b > kMaxWordBytes || c > kMaxWordBytes;
}

// The song length at 950 (1..127), its orders at 952 (0..127) and zeros
// after them, as Unic Tracker and NoiseRunner keep the ProTracker header's:
// the cells of the patterns they name, or nothing.
std::optional<std::size_t> protracker_song_cells(const PackedBytes& b) {
  // Reads up to byte 1079 with no bounds test of its own, so callers must first make sure that the
  // header is there.
  const int song_length = b.u8(950);
  if (song_length == 0 || song_length > 127) return std::nullopt;
  int largest = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    const int entry = b.u8(952 + i);
    // The condition splits the table at the song's end: inside the song an entry may go up to 127,
    // behind it even one nonzero byte rejects the image.
    if (static_cast<int>(i) < song_length ? entry > 127 : entry != 0) return std::nullopt;
    largest = std::max(largest, entry);
  }
  // A pattern is 64 rows of four tracks, hence 256 cells. Orders 0, 2, 1 have 2 as their largest
  // entry, so three patterns and 768 cells. Callers multiply this by their own cell size or divide
  // it by 64 to count tracks.
  return static_cast<std::size_t>(largest + 1) << 8;
}

// Unic Tracker's 31 records, ProTracker's with a finetune word where the
// name's last two bytes are: the highest record with data, or nothing.
std::optional<int> unic_records(const PackedBytes& b) {
  int sample_bytes = 0;
  int last = 0;
  for (int i = 0; i < 31; ++i) {
    const std::size_t d = static_cast<std::size_t>(i) * 30;
    const int length = b.u16(d + 42) << 1;
    const int loop_start = b.u16(d + 46) << 1;
    const int loop_length = b.u16(d + 48) << 1;
    const int volume = b.u8(d + 45);
    const int finetune = b.u16(d + 40);
    sample_bytes += length;
    // The loop may pass the end by two bytes, so that an empty sample with the customary loop of
    // one word is accepted: length 0, start 0 and loop length 2 compare as 2 < 2. A loop length of
    // zero skips this test, but a nonzero start with it is caught below.
    if (loop_length != 0 && length + 2 < loop_start + loop_length) return std::nullopt;
    if (any_above_64k(length, loop_start, loop_length) || volume > kMaxVolume) return std::nullopt;
    // The finetune is compared as an unsigned word, so 0 to 8 and everything from 247 up pass. A
    // small negative value such as -1 reads as 0xFFFF and is therefore accepted, as long as the
    // record has data.
    if ((finetune != 0 && length == 0) || (finetune > 8 && finetune < 247)) return std::nullopt;
    if (loop_start != 0 && loop_length <= 2) return std::nullopt;
    if (volume != 0 && length == 0) return std::nullopt;
    // Counts from one, so that it compares directly with the sample numbers in cells. Empty
    // records in between do not lower it: with data in the first and fifth records the result is
    // 5.
    if (length != 0) last = i + 1;
  }
  // The sum is in bytes, so at least two words of sample data are needed in all 31 records
  // together.
  if (sample_bytes <= 2) return std::nullopt;
  return last;
}

// Three-byte cells from `at`: a note below 0x25, a sample number up to the
// highest record with data, and the parameters of volume, jumps and breaks
// within their ranges. The sample number's low bits are the high nibble of
// the cell's byte `low_bits_at`.
bool unic_cells_fit(const PackedBytes& b, std::size_t at, std::size_t cells, int last_sample,
                    std::size_t low_bits_at) {
  // Tested once for the whole block, so the loop below can read its three bytes per cell without
  // further checks.
  if (!b.holds(at + cells * 3 + 2)) return false;
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t d = at + i * 3;
    const int command = b.u8(d + 1) & 0x0F;
    const int parameter = b.u8(d + 2);
    // The low six bits are the note, with 0 to 36 allowed. The limit of 0x74 also keeps bit 7
    // clear, which leaves bit 6 as the one that can raise the sample number above 15.
    if (b.u8(d) > 0x74 || (b.u8(d) & 0x3F) > 0x24) return false;
    if ((command == 0x0C || command == 0x0D) && parameter > 0x40) return false;
    if (command == 0x0B && parameter > 0x7F) return false;
    // Bits 6 and 7 of the first byte move down to bits 4 and 5. A first byte of 0x41 with 0x20 at
    // the low bits' place gives 0x10 | 2, sample 18, which needs data in record 18 or a later one.
    if ((((b.u8(d) >> 2) & 0x30) | ((b.u8(d + low_bits_at) >> 4) & 0x0F)) > last_sample)
      return false;
  }
  return true;
}

// The ProPacker and Module Protector records: 31 of 8 bytes from byte 0,
// length, finetune, volume, loop start and loop length.
struct EightByteRecord {
  // The length and both loop fields are held in bytes, doubled from the stored words, and so can
  // exceed 0xFFFF. Finetune and volume are the stored bytes, not yet checked against their limits.
  int length, finetune, volume, loop_start, loop_length;
};

// The number counts from zero and is not checked, nor are the bounds: callers ask for 0 to 30
// after testing the image's size. The 31 records fill bytes 0 to 247, which is why the song length
// is read at 248.
EightByteRecord eight_byte_record(const PackedBytes& b, int number) {
  const std::size_t d = static_cast<std::size_t>(number) * 8;
  return {b.u16(d) << 1, b.u8(d + 2), b.u8(d + 3), b.u16(d + 4) << 1, b.u16(d + 6) << 1};
}

// ProPacker 2.1 and 3.0: records, a song length, 512 track numbers, then
// the tracks' references to cells and the cell table, whose size the
// largest reference must match.
struct ProPackerTracks {
  std::size_t cells_at = 0;  // the cell table's size, then its cells
  // In the unit of the version at hand, a cell number or a byte offset. The callers must convert
  // it before they compare it with the table's size.
  int largest_reference = 0;
};

// REQUIRES: `fits` says whether a reference is one this version writes
std::optional<ProPackerTracks> propacker_tracks(const PackedBytes& b, bool (*fits)(int reference)) {
  // 762 is 250 plus the 512 track numbers. All reads up to the references depend on this test.
  if (!b.holds(762)) return std::nullopt;
  int sample_bytes = 0;
  for (int i = 0; i < 31; ++i) {
    const EightByteRecord r = eight_byte_record(b, i);
    sample_bytes += r.length;
    // The loop's start is checked against the length here, but its length is left out of the test.
    if (r.finetune > kMaxFinetune || r.volume > kMaxVolume || r.loop_start > r.length)
      return std::nullopt;
  }
  if (sample_bytes <= 2 || b.u8(248) == 0 || b.u8(248) > 127) return std::nullopt;
  int largest_track = 0;
  for (std::size_t i = 0; i < 512; ++i) largest_track = std::max(largest_track, b.u8(250 + i));
  // A track has 64 references of two bytes. If the largest track number is 2, there are 3 tracks
  // and 192 references, and the cell table's size is found at 762 + 384 = 1146.
  const std::size_t references = static_cast<std::size_t>(largest_track + 1) << 6;
  const std::size_t cells_at = 762 + references * 2;
  // The four bytes more are the table's size, which both callers read at this address without a
  // bounds test of their own. The cells behind it are not covered here.
  if (!b.holds(cells_at + 4)) return std::nullopt;
  int largest = 0;
  for (std::size_t i = 0; i < references; ++i) {
    const int reference = b.u16(762 + i * 2);
    if (!fits(reference)) return std::nullopt;
    largest = std::max(largest, reference);
  }
  return ProPackerTracks{cells_at, largest};
}

// The Player 5.0A and 6.0A, as the players' shared test reads them.
bool is_the_player_5_or_6(const ModuleImage& image, bool version_6) {
  const PackedBytes b(image);
  if (!b.holds(4)) return false;
  const int patterns = b.u8(2);
  // The upper two bits are masked off and do not count towards the number of samples: 0x85 means 5
  // samples.
  const int samples = b.u8(3) & 0x3F;
  if (patterns == 0 || patterns > 0x7F || samples == 0 || samples > 0x1F) return false;
  const std::size_t records = static_cast<std::size_t>(samples) * 6;
  if (!b.holds(records + 4)) return false;
  for (std::size_t i = 0; i < records; i += 6) {
    // Records start at byte 4 and hold the size word, finetune, volume and loop start word. With i
    // stepping by 6 from zero, i + 6 and i + 7 are thus a record's third and fourth bytes.
    if (b.u8(i + 7) > kMaxVolume || b.u8(i + 6) > kMaxFinetune) return false;
  }
  for (std::size_t i = 0; i < records; i += 6) {
    const int size = b.u16(i + 4);
    // Sizes from 1 to 0x8000 are plain lengths in words. Those above 0xFFDF are a special range
    // that is tested further below, and what lies between the two is rejected.
    if ((size <= 0xFFDF && size > 0x8000) || size == 0) return false;
    const int start = b.u16(i + 8);
    // 0xFFFF stands for a sample without a loop, so it must be let through before the start is
    // compared with the size.
    if (start != 0xFFFF && start >= size) return false;
    // In the special range the distance down from 0xFFFF may not exceed the sample count. With 5
    // samples 0xFFFA gives 5 and passes, 0xFFF9 gives 6 and fails.
    if (size > 0xFFDF && 0xFFFF - size > samples) return false;
  }
  // Behind the records come eight bytes per pattern, the 16-bit addresses of its four tracks. With
  // 5 samples and 10 patterns the order list starts at 4 + 30 + 80 = 114.
  const std::size_t orders_at = records + 4 + static_cast<std::size_t>(patterns) * 8;
  const std::size_t sample_data = static_cast<std::size_t>(b.u16(0));
  if (sample_data < orders_at || !b.holds(orders_at)) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(patterns) * 4; ++i) {
    // Track addresses count from the start of the order list, so the base is added before the
    // comparison with the sample data's address, which counts from the start of the image.
    if (b.u16(4 + records + i * 2) + orders_at > sample_data) return false;
  }
  if (!b.holds(orders_at + 128)) return false;
  std::size_t length = 0;
  for (; length < 128; ++length) {
    const int pattern = b.u8(orders_at + length);
    if (pattern == 0xFF) break;
    // Version 6 stores pattern numbers, version 5 stores them doubled and hence even. For 10
    // patterns the first accepts 0 to 9 and the second the even values 0 to 20.
    if (version_6 ? pattern > patterns - 1 : (pattern & 0x01) != 0 || pattern > patterns * 2) {
      return false;
    }
  }
  // A length of 128 means that the scan ran out without finding the closing 0xFF, and zero that
  // the list is empty.
  if (orders_at + length > sample_data || length == 0 || length == 128) return false;
  // The scan below looks at byte i + 1 while i is still below the sample data's address, so its
  // last look can fall on that address itself.
  if (!b.holds(sample_data + 1)) return false;
  // Starts behind the 0xFF that ends the orders. A first byte with its top bit set takes four
  // bytes, another one three; the loop's own increment supplies the last of them, so the additions
  // inside are one smaller.
  for (std::size_t i = orders_at + length + 1; i < sample_data; ++i) {
    if ((b.u8(i) & 0x80) != 0) {
      i += 3;
      continue;
    }
    if (b.u8(i) > 0x49) return false;
    // Bit 4 of the sample number is the lowest bit of the first byte, the other four are the high
    // nibble of the second. Bytes 0x03 and 0x52 give 0x10 | 5 = 21.
    if ((((b.u8(i) << 4) & 0x10) | ((b.u8(i + 1) >> 4) & 0x0F)) > samples) return false;
    i += 2;
  }
  return true;
}

// The sample number of a The Player 6.1A cell from bytes d and e.
int player61_sample(int d, int e) { return ((d << 4) & 0x10) | ((e >> 4) & 0x0F); }

// The NoisePacker header: the sample count in its first 12 bits, the
// order table's size at 2 and the track data's at 6; the records from
// 12 on, 16 bytes each, and the pattern addresses after them.
struct NoisePackerHeader {
  int samples = 0;
  std::size_t tracks_at = 0;  // the first byte of the track data
  // Copied from the header as it stands. The callers test its range and whether the image holds
  // that much.
  std::size_t track_bytes = 0;
};

// `volume_at`, `length_at` are a record's fields; NoisePacker 1 stores the
// loop length in bytes, later versions in words.
std::optional<NoisePackerHeader> noisepacker_header(const PackedBytes& b, std::size_t volume_at,
                                                    std::size_t length_at, bool loop_in_words,
                                                    int largest_pattern_address) {
  if (!b.holds(10)) return std::nullopt;
  const int orders_size = b.u16(2);
  // The size is in bytes with two per entry, so an accepted table has 1 to 127 entries.
  if (orders_size == 0 || (orders_size & 1) != 0 || orders_size > 0xFF) return std::nullopt;
  if ((b.u8(1) & 0x0F) != 0x0C) return std::nullopt;
  // The count straddles the first two bytes, and the nibble left over must be 0x0C, as tested
  // above. Bytes 0x01 and 0xFC give 0x10 | 0x0F = 31 samples.
  const int samples = ((b.u8(0) << 4) & 0xF0) | ((b.u8(1) >> 4) & 0x0F);
  if (samples == 0 || samples > 0x1F) return std::nullopt;
  if (!b.holds(15 + static_cast<std::size_t>(samples) * 16)) return std::nullopt;
  for (int i = 0; i < samples; ++i) {
    // The field offsets passed in count from the start of the image for the first record, so
    // adding multiples of 16 is enough and the 12 bytes of header must not be added again.
    if (b.u8(volume_at + static_cast<std::size_t>(i) * 16) > kMaxVolume) return std::nullopt;
  }
  int sample_bytes = 0;
  for (int i = 0; i < samples; ++i) {
    const std::size_t d = static_cast<std::size_t>(i) * 16;
    const int length = b.u16(d + length_at) << 1;
    const int loop_start = b.u16(d + 20) << 1;
    // A stored 8 means 16 bytes when the loop is kept in words and 8 bytes when it is not. Passing
    // the wrong flag would shift the loop's end in the test below.
    const int loop_length = loop_in_words ? b.u16(d + 22) << 1 : b.u16(d + 22);
    if (any_above_64k(length, loop_start, loop_length)) return std::nullopt;
    // The end of the loop may overshoot by two bytes. A loop start of zero is accepted together
    // with a loop length of zero, and rejected with another one.
    if (loop_start + loop_length > length + 2 || (loop_start == 0 && loop_length != 0))
      return std::nullopt;
    sample_bytes += length;
  }
  if (sample_bytes <= 4) return std::nullopt;
  std::size_t header = static_cast<std::size_t>(samples) * 16 + 12;
  if (!b.holds(header + static_cast<std::size_t>(orders_size) + 2)) return std::nullopt;
  int largest = 0;
  for (int i = 0; i < orders_size; i += 2) {
    // Pattern addresses step by eight, the room for the four track addresses of a pattern, and
    // count from the end of the order table.
    const int address = b.u16(header + static_cast<std::size_t>(i));
    if ((address & 0x07) != 0 || address > largest_pattern_address) return std::nullopt;
    largest = std::max(largest, address);
  }
  // Moves from the order table to the track data: past the orders, then past the pattern table,
  // which ends eight bytes after the largest address. With 2 samples, 6 bytes of orders and a
  // largest address of 16 this is 44 + 6 + 16 + 8 = 74.
  header += static_cast<std::size_t>(orders_size + largest + 8);
  return NoisePackerHeader{samples, header, static_cast<std::size_t>(b.u16(6))};
}

// Joins the lowest bit of the first byte with the high nibble of the second, so bytes 0x13 and
// 0x40 give sample 20. The caller must have checked that byte d + 1 exists.
int noisepacker_sample(const PackedBytes& b, std::size_t d) {
  return ((b.u8(d) << 4) & 0x10) | ((b.u8(d + 1) >> 4) & 0x0F);
}

}  // namespace

// Recognises the format by its fixed layout alone: 128 pattern addresses in the first 512 bytes,
// then records of 16 bytes whose addresses must rise. The one size test of 2048 covers all the
// reads, and the cells themselves are not looked at.
bool is_xann_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(2048) || b.u8(3) != 0x3C) return false;
  for (std::size_t i = 0; i < 128; ++i) {
    const std::uint32_t address = b.u32(i * 4);
    // The limit is 2108 + 127 * 1024, the address of the last of 128 patterns when the first lies
    // at 2108. The mask demands a multiple of four.
    if ((address & ~std::uint32_t{3}) != address || address > 132156) return false;
  }
  for (std::size_t i = 0; i < 64; ++i) {
    // 2108 is 0x83C, and adding multiples of 1024 leaves the low byte at 0x3C. An entry that names
    // a pattern ends in that byte, and zero is accepted as well; the first entry has to name one,
    // as tested at the start.
    if (b.u8(3 + i * 4) != 0x3C && b.u8(3 + i * 4) != 0) return false;
  }
  for (std::size_t i = 0; i < 31; ++i) {
    if (b.u8(519 + 16 * i) > kMaxVolume) return false;
  }
  for (std::size_t i = 0; i < 30; ++i) {
    const std::uint32_t start = b.u32(526 + 16 * i);
    const std::uint32_t next = b.u32(520 + 16 * (i + 1));
    // Compares an address in one record with an address in the next, so 30 steps link the 31
    // records. Both must lie at or above 2108, and the second may not be lower than the first.
    if (start < 2108 || next < 2108 || start > next) return false;
  }
  return true;
}

// The sample count, the addresses of the order table, the patterns and the
// samples, then the records. The players check the first record's sizes
// once for every record, and so does this test.
bool is_digital_illusions(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(21)) return false;
  const int samples = b.u16(0);
  if (samples > 31) return false;
  int sample_bytes = 0;
  for (int i = 0; i < samples; ++i) {
    const int length = b.u16(14) << 1;
    const int loop_start = b.u16(18) << 1;
    const int loop_length = b.u16(20) << 1;
    const std::size_t d = static_cast<std::size_t>(i) * 8;
    if (any_above_64k(length, loop_start, loop_length) || loop_start + loop_length > length)
      return false;
    if (b.u8(d + 16) > kMaxFinetune || b.u8(d + 17) > kMaxVolume) return false;
    // The length is the first record's in every round, so the sum is that length times the sample
    // count. No samples at all leave it at zero, which the test after the loop rejects.
    sample_bytes += length;
  }
  if (sample_bytes <= 2) return false;
  // Widened to 64 bits so that the differences below cannot overflow, even for addresses of
  // opposite sign.
  const std::int64_t orders = b.s32(2);
  const std::int64_t patterns = b.s32(6);
  const std::int64_t sample_data = b.s32(10);
  if (patterns <= orders || sample_data <= orders || sample_data <= patterns) return false;
  // The order table lies between the two addresses and has at most 128 bytes, its end mark
  // included. The lower bound on its address also makes the later addresses positive, so their
  // casts to an unsigned type keep their value.
  if (patterns - orders > 128 || orders < samples * 8 + 2) return false;
  if (!b.holds(static_cast<std::size_t>(patterns))) return false;
  for (std::int64_t i = orders; i < patterns - 1; ++i) {
    if (b.u8(static_cast<std::size_t>(i)) > 0x80) return false;
  }
  return b.u8(static_cast<std::size_t>(patterns - 1)) == 0xFF && sample_data <= 65535;
}

// ProTracker's header with the address of the samples where the tag is,
// then the addresses of each pattern's four tracks, then the tracks.
bool is_eureka_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1084)) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = i * 30;
    const int size = b.u16(d + 42) << 1;
    const int loop_start = b.u16(d + 46) << 1;
    const int loop_length = b.u16(d + 48) << 1;
    if (any_above_64k(size, loop_start, loop_length) || loop_start + loop_length > size + 2)
      return false;
    if (b.u8(d + 44) > kMaxFinetune || b.u8(d + 45) > kMaxVolume) return false;
  }
  const std::int32_t sample_data = b.s32(1080);
  const std::optional<std::size_t> cells = protracker_song_cells(b);
  if (sample_data < 1084 || !cells) return false;
  // One 16-bit address for each track of 64 rows. Three patterns have 768 cells, hence 12
  // addresses in 24 bytes.
  const std::size_t track_pointers = *cells / 64;
  if (!b.holds(track_pointers * 2 + 1085)) return false;
  // Higher than a 16-bit address can be, so the first track replaces it. There is at least one
  // pattern, so the loop runs at least four times.
  int first = 999999;
  int last = 0;
  for (std::size_t i = 0; i < track_pointers; ++i) {
    const int track = b.u16(1084 + i * 2);
    if (track > sample_data || track < 1084) return false;
    first = std::min(first, track);
    last = std::max(last, track);
  }
  if (!b.holds(static_cast<std::size_t>(last))) return false;
  // Walks the packed tracks from the lowest address to the start of the highest one, across track
  // borders, which works because tracks follow each other without gaps in this reading.
  for (std::size_t i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(last); ++i) {
    const int byte = b.u8(i);
    // The top two bits give the size of an entry: 0xC0 one byte, 0x80 three, 0x40 two, and none
    // set a full cell of four. The loop's increment adds the last byte in each case.
    switch (byte & 0xC0) {
      case 0xC0:
        break;
      case 0x80:
        i += 2;
        break;
      case 0x40:
        if ((byte & 0x3F) == 0 && b.u8(i + 1) == 0) return false;
        i += 1;
        break;
      default:
        // A full cell starts as in ProTracker, with the sample number's high bit in the upper
        // nibble and the top of the period in the lower; 0x13 is sample 16 or above with a period
        // from 0x300.
        if (byte > 0x13) return false;
        i += 3;
    }
  }
  return true;
}

// References count cells.
bool is_propacker_21(const ModuleImage& image) {
  const PackedBytes b(image);
  const std::optional<ProPackerTracks> tracks =
      propacker_tracks(b, [](int reference) { return reference <= 0x4000; });
  // The table must be exactly as long as the largest reference asks for, at four bytes per cell: a
  // largest reference of 99 means 100 cells and a stored size of 400.
  return tracks &&
         b.u32(tracks->cells_at) == static_cast<std::uint32_t>(tracks->largest_reference + 1) * 4;
}

// References are byte offsets into the cell table.
bool is_propacker_30(const ModuleImage& image) {
  const PackedBytes b(image);
  const std::optional<ProPackerTracks> tracks =
      propacker_tracks(b, [](int reference) { return (reference & 0x0003) == 0; });
  if (!tracks) return false;
  const std::size_t cells_at = tracks->cells_at;
  const int largest = tracks->largest_reference;
  const std::int32_t table_size = b.s32(cells_at);
  // Dividing the offset by four gives the cell number: a largest reference of 396 is cell 99, so
  // the size must be 400. A negative size cannot equal this and is rejected before the cast below.
  if (table_size > 0xFFFF || table_size != ((largest >> 2) + 1) << 2) return false;
  const std::size_t cells = static_cast<std::size_t>(table_size) >> 2;
  if (!b.holds(cells * 4 + cells_at + 4)) return false;
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t d = cells_at + 4 + i * 4;
    const int command = b.u8(d + 2) & 0x0F;
    const int parameter = b.u8(d + 3);
    if (command == 0x0C && parameter > 0x41) return false;
    // The parameter of a break is read as two decimal digits, so the low nibble stops at 9: 0x39
    // passes and 0x3A fails.
    if (command == 0x0D && (parameter > 0x64 || (parameter & 0x0F) > 9)) return false;
    if (command == 0x0B && parameter > 0x7F) return false;
    // The upper nibble holds the high bits of the sample number, and 0 or 1 there keeps it at 31
    // or below.
    if ((b.u8(d) & 0xF0) > 0x10) return false;
  }
  return true;
}

// Shares the header with the later versions, but the tracks hold their cells directly instead of
// references to a table. Nothing like the table's size can be compared here, so the records are
// tested more strictly and the first byte of each cell is checked.
bool is_propacker_10(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1024) || b.u8(249) > kMaxOrderEntry) return false;
  int sample_bytes = 0;
  for (int i = 0; i < 31; ++i) {
    const EightByteRecord r = eight_byte_record(b, i);
    sample_bytes += r.length;
    // An empty loop is stored as one word here, so zero is rejected. A loop of one word is
    // accepted if it starts at zero.
    if (r.loop_length == 0 || (r.loop_start != 0 && r.loop_length <= 2)) return false;
    if (r.loop_start + r.loop_length > r.length + 2) return false;
    if (r.finetune > kMaxFinetune || r.volume > kMaxVolume) return false;
    if (r.loop_start > r.length || r.length > kMaxWordBytes) return false;
  }
  if (sample_bytes <= 2 || b.u8(248) == 0 || b.u8(248) > 127) return false;
  int largest = 0;
  for (std::size_t i = 0; i < 512; ++i) largest = std::max(largest, b.u8(250 + i));
  const std::size_t tracks = static_cast<std::size_t>(largest + 1);
  // A track is 64 cells of four bytes. With 3 as the largest track number the cells end at 762 + 4
  // * 256 = 1786.
  if (!b.holds(762 + tracks * 256)) return false;
  for (std::size_t i = 0; i < tracks * 64; ++i) {
    if (b.u8(762 + i * 4) > 0x13) return false;
  }
  return true;
}

// Differs from version 6 in the order list, where the entries must be even; the flag selects that
// rule.
bool is_the_player_50(const ModuleImage& image) { return is_the_player_5_or_6(image, false); }

bool is_the_player_60(const ModuleImage& image) { return is_the_player_5_or_6(image, true); }

// Goes through header, records and track addresses by the same rules as the older versions, then
// reads a denser cell coding in which entries take one to four bytes. The sample data's address
// bounds both the order list and the cell walk.
bool is_the_player_61(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(4)) return false;
  const int patterns = b.u8(2);
  const int samples = b.u8(3) & 0x3F;
  if (patterns > 0x7F || patterns == 0 || samples > 0x1F || samples == 0) return false;
  const std::size_t records = static_cast<std::size_t>(samples) * 6;
  if (!b.holds(4 + records)) return false;
  for (std::size_t i = 0; i < records; i += 6) {
    if (b.u8(7 + i) > kMaxVolume || b.u8(6 + i) > kMaxFinetune) return false;
  }
  for (std::size_t i = 0; i < records; i += 6) {
    const int length = b.u16(i + 4);
    if ((length <= 0xFFDF && length > 0x8000) || length == 0) return false;
    const int loop_start = b.u16(i + 8);
    if (loop_start != 0xFFFF && loop_start >= length) return false;
    if (length > 0xFFDF && 0xFFFF - length > samples) return false;
  }
  const std::size_t patterns_at = 4 + records + static_cast<std::size_t>(patterns) * 8;
  const std::size_t samples_at = static_cast<std::size_t>(b.u16(0));
  if (samples_at < patterns_at || !b.holds(patterns_at)) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(patterns) * 4; ++i) {
    if (b.u16(4 + records + i * 2) + patterns_at > samples_at) return false;
  }
  if (!b.holds(samples_at)) return false;
  std::size_t length = 0;
  for (; length < 128; ++length) {
    // The closing 0xFF must come before the sample data. This also keeps the scan within the size
    // tested above.
    if (patterns_at + length >= samples_at) return false;
    if (b.u8(patterns_at + length) == 0xFF) break;
    if (b.u8(patterns_at + length) > patterns - 1) return false;
  }
  if (length == 0 || length == 128) return false;
  // Runs while a second byte is still in front of the sample data, as both d and e are read before
  // the kind of the entry is known.
  for (std::size_t n = patterns_at + length + 1; n + 1 < samples_at; ++n) {
    const int d = b.u8(n);
    const int e = b.u8(n + 1);
    if (d == 0xFF) {
      // After a 0xFF the top two bits of e choose the size: 00 two bytes in all, 01 three and 11
      // four. The remaining pattern, 10, falls through to the 0xF0 case below and is checked there
      // for its sample number.
      if ((e & 0xC0) == 0x00) {
        n += 1;
        continue;
      }
      if ((e & 0xC0) == 0x40) {
        n += 2;
        continue;
      }
      if ((e & 0xC0) == 0xC0) {
        n += 3;
        continue;
      }
    }
    // A single byte that stands alone. It must be taken before the switch, which would otherwise
    // treat it as a 0x70 entry and skip a byte too many.
    if (d == 0x7F) continue;
    // In the short forms a set top bit lengthens the entry by one byte: 0xF0 and 0xE0 take three,
    // 0x70 and 0x60 two. The sample number is tested in the forms that carry one, where it is the
    // low five bits of e.
    switch (d & 0xF0) {
      case 0xF0:
        if ((e & 0x1F) > samples) return false;
        n += 2;
        continue;
      case 0x70:
        if ((e & 0x1F) > samples) return false;
        n += 1;
        continue;
      case 0xE0:
        n += 2;
        continue;
      case 0x60:
        n += 1;
        continue;
      default:
        break;
    }
    if (player61_sample(d, e) > samples) return false;
    // A full cell of three bytes, or four with the top bit set; the loop adds the last one.
    n += (d & 0x80) != 0 ? 3 : 2;
  }
  return true;
}

// Module Protector without its "TRK1": ProTracker's header without the
// title and names, the cells after the order table.
bool is_module_protector(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(378)) return false;
  int sample_bytes = 0;
  for (int i = 0; i < 31; ++i) {
    const EightByteRecord r = eight_byte_record(b, i);
    sample_bytes += r.length;
    if (r.finetune > kMaxFinetune) return false;
    // A loop of one word is exempt, since an empty sample with length 0 and loop length 2 would
    // fail otherwise.
    if (r.loop_length != 2 && r.loop_start + r.loop_length > r.length) return false;
    if (r.loop_length > r.length + 2 || (r.loop_start != 0 && r.loop_length <= 2)) return false;
    if (r.length != 0 && r.loop_length == 0) return false;
  }
  const int song_length = b.u8(248);
  if (sample_bytes <= 2 || song_length == 0 || song_length > kMaxOrderEntry) return false;
  int largest = 0;
  for (int i = 0; i < 128; ++i) {
    const int entry = b.u8(250 + static_cast<std::size_t>(i));
    // Up to four entries behind the song's end may be nonzero. With a song length of 10, positions
    // 10 to 13 are free and the zeros must start at 14. Such entries still count towards the
    // largest pattern, and so towards the size demanded below.
    if (entry > kMaxOrderEntry || (i > song_length + 3 && entry != 0)) return false;
    largest = std::max(largest, entry);
  }
  const std::size_t cells = static_cast<std::size_t>(largest + 1) << 8;
  if (!b.holds(378 + cells * 4)) return false;
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t d = 378 + i * 4;
    if (b.u8(d) > 19 && b.u8(d) != 74) return false;
    // The low twelve bits are the period. Zero is a cell without a note, and 0x71, or 113, is
    // ProTracker's highest note, B-3.
    const int period = b.u16(d) & 0x0FFF;
    if (period > 0 && period < 0x71) return false;
  }
  for (int i = 0; i < 31; ++i) {
    const EightByteRecord r = eight_byte_record(b, i);
    if (r.loop_start + r.loop_length > r.length + 2) return false;
  }
  return true;
}

// NoiseRunner's 16-byte records as the player that tries the format before
// ProTracker's checks them, so that modules with the same tag are not
// taken for it: volume, sample address, length, loop address and length,
// finetune, each as NoiseRunner writes them.
bool noiserunner_records_fit(const PackedBytes& b) {
  constexpr std::uint32_t kHighestAddress = 0x1FFFFF;
  std::uint32_t words = 0;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = i * 16;
    const std::uint32_t address = b.u32(d + 2);
    const std::uint32_t length = static_cast<std::uint32_t>(b.u16(d + 6));
    const std::uint32_t loop_address = b.u32(d + 8);
    const std::uint32_t loop_length = static_cast<std::uint32_t>(b.u16(d + 12));
    // Read as signed, because a negative finetune is stored as a multiple of 72 down to -1080.
    // -144 passes, while -100 leaves a remainder and fails.
    const int finetune = static_cast<std::int16_t>(b.u16(d + 14));
    if (b.u16(d) > kMaxVolume || address > kHighestAddress || (address & 1) != 0) return false;
    if (length == 0) {
      // An empty sample still needs a consistent record: its loop starts at its own address and is
      // one word long.
      if (loop_address != address || loop_length != 1) return false;
    } else {
      // The order of the addresses must be tested before the subtraction below, which is unsigned
      // and would wrap to a huge value.
      if (length >= 0x8000 || loop_address < address) return false;
      const std::uint32_t loop_start = loop_address - address;
      // Addresses count bytes and lengths count words, hence the doubling. For 100 words and a
      // loop starting at byte 120, a loop of 40 words ends at 200 and passes, one of 41 ends at
      // 202 and fails.
      if (loop_start >= length * 2 || loop_start + loop_length * 2 > length * 2) return false;
      words += length;
    }
    if (finetune < 0 && (finetune < -72 * 15 || finetune % 72 != 0)) return false;
  }
  // 32 words are 64 bytes of samples in total.
  if (words < 32) return false;
  for (std::size_t i = 0; i < 128; ++i) {
    if (static_cast<int>(i) < b.u8(950) && b.u8(952 + i) > 63) return false;
  }
  return true;
}

// The tag is ProTracker's own, so records and cells have to make the difference. The size test
// comes first, since the record test reads through the order table without one.
bool is_noiserunner(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1500) || !b.has(1080, "M.K."sv) || !noiserunner_records_fit(b)) return false;
  int sample_bytes = 0;
  for (std::size_t i = 0; i < 31; ++i) sample_bytes += 2 * b.u16(6 + i * 16);
  if (sample_bytes == 0) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    if (b.u8(1 + i * 16) > kMaxVolume) return false;
  }
  const std::optional<std::size_t> cells = protracker_song_cells(b);
  if (!cells || !b.holds(*cells * 4 + 1084)) return false;
  for (std::size_t i = 0; i < *cells; ++i) {
    const std::size_t d = 1084 + i * 4;
    // The clear low bits tell these cells from ProTracker's. There the first byte ends in the top
    // of the period, so a note of period 0x1AC starts with 0x01 or 0x11 and fails here.
    if (b.u8(d + 2) > 0x48 || (b.u8(d + 3) & 0x07) != 0 || (b.u8(d) & 0x03) != 0) return false;
  }
  return true;
}

// Takes the record layout with the length at 12 and the volume at 15, loops in words, and tests
// notes, sample numbers and commands in cells of three bytes.
bool is_noisepacker_2(const ModuleImage& image) {
  const PackedBytes b(image);
  const std::optional<NoisePackerHeader> h = noisepacker_header(b, 15, 12, true, 0x400);
  // 192 bytes are one track of 64 cells with three bytes each, the least that is accepted. The
  // size must also be a multiple of 64.
  if (!h || h->track_bytes < 192 || (h->track_bytes & 0x3F) != 0) return false;
  if (!b.holds(h->tracks_at + h->track_bytes + 16)) return false;
  for (std::size_t i = 0; i < h->track_bytes; i += 3) {
    const std::size_t d = h->tracks_at + i;
    if (b.u8(d) > 0x49 || noisepacker_sample(b, d) > h->samples) return false;
    if ((b.u8(d + 1) & 0x0F) == 0 && b.u8(d + 2) != 0) return false;
  }
  return true;
}

// Has the record layout of version 2, but with loop lengths in bytes and a slightly lower limit
// for pattern addresses. Of the cells just the first byte is tested, so this check is weaker than
// its neighbours.
bool is_noisepacker_1(const ModuleImage& image) {
  const PackedBytes b(image);
  const std::optional<NoisePackerHeader> h = noisepacker_header(b, 15, 12, false, 0x3FF);
  if (!h || h->track_bytes < 192 || (h->track_bytes & 0x3F) != 0) return false;
  if (!b.holds(h->tracks_at + h->track_bytes)) return false;
  for (std::size_t i = 0; i < h->track_bytes; i += 3) {
    if (b.u8(h->tracks_at + i) > 0x49) return false;
  }
  return true;
}

// Its records are arranged differently, with the volume at 9 and the length at 14, and its tracks
// are packed. Entries vary in size, so unlike the other versions it asks for no multiple of 64.
bool is_noisepacker_3(const ModuleImage& image) {
  const PackedBytes b(image);
  const std::optional<NoisePackerHeader> h = noisepacker_header(b, 9, 14, true, 0x3FF);
  if (!h || h->track_bytes <= 63 || !b.holds(h->tracks_at + h->track_bytes + 2)) return false;
  for (std::size_t i = 0; i < h->track_bytes; ++i) {
    const std::size_t d = h->tracks_at + i;
    // A byte with the top bit set is an entry of its own, and the walk goes on at the next byte.
    if ((b.u8(d) & 0x80) != 0) continue;
    const int command = b.u8(d + 1) & 0x0F;
    if (b.u8(d) > 0x49 || command == 0x0A || (command == 0x0D && b.u8(d + 2) > 0x40)) return false;
    if (noisepacker_sample(b, d) > h->samples) return false;
    const bool empty = b.u8(d) == 0 && b.u8(d + 1) == 0 && b.u8(d + 2) == 0;
    // A cell of three zeros may stand at the very end of the track data and nowhere before. With
    // 200 bytes it is rejected at offsets below 197.
    if (empty && i + 3 < h->track_bytes) return false;
    i += 2;
  }
  return true;
}

// Expects a six-byte header, 31 records of 16 bytes and an order table of 32-bit addresses closed
// by a long of all ones. The cells are not examined, so the end mark found at the computed place
// is the strongest evidence.
bool is_zen_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(9 + 16 * 31)) return false;
  const std::int32_t orders_at = b.s32(0);
  // 502 is 6 + 31 * 16, the first byte behind the records. As the address is then positive, it can
  // be cast without a change of value.
  if (orders_at < 502 || orders_at > 2163190) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = 16 * i;
    if (b.u8(d + 9) > kMaxVolume || b.u16(d + 6) % 72 != 0) return false;
  }
  for (std::size_t i = 0; i < 31; ++i) {
    const int size = b.u16(10 + i * 16) << 1;
    const int loop_length = b.u16(12 + i * 16) << 1;
    // Sample data lies behind the order table, so an address below the table's rejects the image.
    if (size > kMaxWordBytes || loop_length > kMaxWordBytes || b.s32(14 + i * 16) < orders_at)
      return false;
  }
  const int song_length = b.u8(5);
  if (song_length == 0 || song_length > kMaxOrderEntry) return false;
  // Four bytes per entry: orders at 5000 and a song length of 10 put the end mark at 5040, and the
  // image must hold it up to 5044.
  const std::size_t end =
      static_cast<std::size_t>(orders_at) + static_cast<std::size_t>(song_length) * 4;
  return b.holds(end + 4) && b.u32(end) == 0xFFFFFFFF;
}

// Shares tag and header with plain ProTracker modules, so the decision falls at the end, on the
// size. The sum of the samples gathered first is needed for that.
bool is_unic_tracker_with_tag(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1084) || !b.has(1080, "M.K."sv)) return false;
  std::size_t sample_bytes = 0;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = i * 30;
    const int size = b.u16(d + 42) << 1;
    sample_bytes += static_cast<std::size_t>(size);
    if (size + 2 < (b.u16(d + 46) + b.u16(d + 48)) << 1) return false;
  }
  if (sample_bytes <= 2) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = i * 30;
    // The finetune is a signed byte at 40 here, in the name's place, and the byte where ProTracker
    // keeps it has to be zero.
    if (b.s8(d + 40) < -8 || b.s8(d + 40) > 7 || b.u8(d + 44) != 0 || b.u8(d + 45) > kMaxVolume)
      return false;
  }
  const std::optional<std::size_t> cells = protracker_song_cells(b);
  if (!cells || !b.holds(*cells * 3 + 1084)) return false;
  for (std::size_t i = 0; i < *cells; ++i) {
    if (b.u8(1084 + i * 3) > 0x74) return false;
  }
  // Long enough for its three-byte cells and samples, and too short for
  // the four-byte cells that the same header announces. A file that holds
  // those is read as a module, however short of its samples: its size
  // alone never makes it a packed one.
  const std::size_t size = image.size() & ~std::size_t{1};
  // With two patterns, or 512 cells, the three-byte cells end at 2620 and four-byte ones would end
  // at 3132. With 300 bytes of samples, sizes from 2920 to 3131 are accepted. The size is first
  // rounded down to an even number.
  return size >= 1084 + *cells * 3 + sample_bytes && size < 1084 + *cells * 4;
}

// The zero long at 1080 separates this form from the one without a tag, which demands the
// opposite, and the cells then start behind it at 1084. Both optional results must be present
// before they are used, so their order in the last condition matters.
bool is_unic_tracker_with_empty_tag(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1084) || b.u32(1080) != 0) return false;
  const std::optional<int> last = unic_records(b);
  const std::optional<std::size_t> cells = protracker_song_cells(b);
  return last && cells && unic_cells_fit(b, 1084, *cells, *last, 1);
}

// Without a tag the cells begin at 1080; the title must read as text.
bool is_unic_tracker(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1084) || b.u32(1080) == 0) return false;
  const std::optional<int> last = unic_records(b);
  const std::optional<std::size_t> cells = protracker_song_cells(b);
  if (!last || !cells || !unic_cells_fit(b, 1080, *cells, *last, 1)) return false;
  for (std::size_t i = 0; i < 20; ++i) {
    // Zero bytes may appear in the title as padding; control characters below 32 and bytes above
    // 180 may not.
    if ((b.u8(i) != 0 && b.u8(i) < 32) || b.u8(i) > 180) return false;
  }
  return true;
}

// Unic Tracker 2 leaves out the title: records from byte 0, the song at
// 930, cells at 1060 with the sample's low bits in their third byte.
bool is_unic_tracker_2(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1084) || b.u32(1080) == 0) return false;
  int sample_bytes = 0;
  int last = 0;
  for (int i = 0; i < 31; ++i) {
    const std::size_t d = static_cast<std::size_t>(i) * 30;
    // Without the 20 bytes of title the fields lie 20 lower than in the other forms: the length at
    // 22 instead of 42, the song at 930 instead of 950 and the cells at 1060 instead of 1080.
    const int size = b.u16(d + 22) << 1;
    const int loop_start = b.u16(d + 26) << 1;
    const int loop_length = b.u16(d + 28) << 1;
    sample_bytes += size;
    if (size + 2 < loop_start + loop_length || any_above_64k(size, loop_start, loop_length))
      return false;
    if (b.u8(d + 25) > kMaxVolume) return false;
    // A finetune or a volume on a record without data is rejected.
    if ((b.u16(d + 20) != 0 || b.u8(d + 25) != 0) && size == 0) return false;
    if (size != 0) last = i + 1;
  }
  const int song_length = b.u8(930);
  if (sample_bytes <= 2 || song_length == 0 || song_length > 127) return false;
  int largest = 0;
  for (int i = 0; i < song_length; ++i) {
    const int entry = b.u8(932 + static_cast<std::size_t>(i));
    if (entry > 127) return false;
    largest = std::max(largest, entry);
  }
  // The two entries right behind the song may hold anything and do not count towards the largest
  // pattern. With a song length of 5, positions 5 and 6 are ignored and zeros are required from 7
  // on.
  for (int i = song_length + 2; i < 128; ++i) {
    if (b.u8(932 + static_cast<std::size_t>(i)) != 0) return false;
  }
  const std::size_t cells = static_cast<std::size_t>(largest + 1) << 8;
  return unic_cells_fit(b, 1060, cells, last, 2);
}

// The header is like Module Protector's, but byte 249 must be 0x7F and the cells are packed, so
// the end of the patterns is unknown until they have been walked. The walk goes pattern by pattern
// and track by track.
bool is_heatseeker(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(378) || b.u8(248) > kMaxOrderEntry || b.u8(248) == 0 || b.u8(249) != 0x7F)
    return false;
  int sample_bytes = 0;
  for (int i = 0; i < 31; ++i) {
    const EightByteRecord r = eight_byte_record(b, i);
    if (r.finetune > kMaxFinetune || r.volume > kMaxVolume) return false;
    if (any_above_64k(r.length, r.loop_start, r.loop_length)) return false;
    if (r.loop_length != 0 && r.loop_length != 2 && r.loop_start + r.loop_length > r.length)
      return false;
    if (r.loop_start != 0 && r.loop_length <= 2) return false;
    sample_bytes += r.length;
  }
  if (sample_bytes <= 4) return false;
  int largest = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    if (b.u8(250 + i) > kMaxOrderEntry) return false;
    largest = std::max(largest, b.u8(250 + i));
  }
  const int patterns = largest + 1;
  // The lesser of the unpacked size of the patterns, 1024 bytes each, and the sum of the samples.
  // For 3 patterns and 2000 bytes of samples it is 2000. Beyond this amount the walk tests the
  // bounds entry by entry.
  const std::size_t first_data =
      static_cast<std::size_t>(std::min(4 * patterns * 4 * 64, sample_bytes));
  if (!b.holds(378 + first_data)) return false;
  std::size_t at = 0;
  for (int pattern = 0; pattern < patterns; ++pattern) {
    for (int track = 0; track < 4; ++track) {
      for (int row = 0; row < 64; ++row) {
        const std::size_t d = 378 + at;
        if (at >= first_data && !b.holds(d + 4)) return false;
        switch (b.u8(d) & 0xC0) {
          case 0x00:
            if ((b.u8(d) & 0x0F) > 0x03) return false;
            at += 4;
            break;
          case 0x80:
            if (b.u8(d + 1) != 0) return false;
            // The entry covers further rows: at row 10 a count of 5 makes the loop go on at row
            // 16. A count that passes row 63 ends the track.
            row += b.u8(d + 3);
            at += 4;
            break;
          case 0xC0:
            if (b.u8(d + 1) != 0) return false;
            // Ends the track at once, since 100 is beyond the last row.
            row = 100;
            at += 4;
            break;
          default:
            break;
        }
      }
    }
  }
  return true;
}

// Records of 14 bytes from byte 130 with absolute sample addresses, the
// samples from 564 and the cells after them.
bool is_the_dark_demon(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(564)) return false;
  std::int64_t sample_bytes = 0;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = i * 14;
    // 31 records of 14 bytes from 130 end at 564, exactly where the samples start, so no address
    // may be lower than that.
    const std::int64_t address = b.s32(d + 130);
    const std::int64_t size = b.u16(d + 134) * 2;
    const std::int64_t loop_address = b.s32(d + 138);
    const std::int64_t loop_length = b.u16(d + 142);
    if (b.u8(d + 137) > kMaxVolume || loop_address < address || address < 564 ||
        loop_address < 564) {
      return false;
    }
    if (loop_address - address > size || loop_address - address + loop_length > size + 2)
      return false;
    sample_bytes += size;
  }
  if (sample_bytes <= 2 || sample_bytes > 31 * 65535) return false;
  const int song_length = b.u8(0);
  if (song_length == 0 || song_length > kMaxOrderEntry) return false;
  int largest = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    if (b.u8(i + 2) > kMaxOrderEntry) return false;
    largest = std::max(largest, b.u8(i + 2));
  }
  for (std::size_t i = static_cast<std::size_t>(song_length); i < 128; ++i) {
    if (b.u8(i + 2) != 0) return false;
  }
  const std::size_t pattern_bytes = static_cast<std::size_t>(largest + 1) << 10;
  // The cells have no address of their own; their place follows from the sum of the samples. With
  // 40000 bytes of samples and five patterns they run from 40564 to 45684.
  const std::size_t cells_at = 564 + static_cast<std::size_t>(sample_bytes);
  if (!b.holds(cells_at + pattern_bytes)) return false;
  for (std::size_t i = 0; i < pattern_bytes; i += 4) {
    const std::size_t d = cells_at + i;
    const int command = b.u8(d + 2) & 0x0F;
    if (b.u8(d) > 0x1F || b.u8(d + 1) > 0x48 || (b.u8(d + 1) & 0x01) != 0) return false;
    if ((command == 0x0C || command == 0x0D) && b.u8(d + 3) > 0x40) return false;
    // A position jump is not accepted with any parameter, unlike volume and break, which are
    // limited to 0x40.
    if (command == 0x0B) return false;
  }
  return true;
}

// Pattern addresses from 272 below the address of the samples at 784, the
// cells from 788 on, each 0x80 a skipped one.
bool is_startrekker_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(788)) return false;
  const int orders_size = b.u16(268);
  // The table's size is in bytes with four per entry, so 40 stands for a song of 10 positions. A
  // size that is no multiple of four is rejected.
  const int song_length = orders_size >> 2;
  if ((orders_size & 0x03) != 0 || song_length == 0 || song_length > 127 || b.u8(784) != 0)
    return false;
  for (std::size_t i = 0; i < 31; ++i) {
    // The records start at 20 and end at 268, where the order table's size is read; its 128
    // addresses then fill 272 to 783.
    const std::size_t d = i * 8;
    const int loop_end = (b.u16(d + 24) + b.u16(d + 26)) << 1;
    if (loop_end > (b.u16(d + 20) << 1) + 2) return false;
  }
  for (std::size_t i = 0; i < 31; ++i) {
    if (b.u8(i * 8 + 22) > kMaxFinetune || b.u8(i * 8 + 23) > kMaxVolume) return false;
  }
  const std::int32_t samples_at = b.s32(784);
  if (samples_at < 788) return false;
  for (std::size_t i = 0; i < 128; ++i) {
    const std::uint32_t address = b.u32(i * 4 + 272);
    // Within the song an address may reach up to the samples' address, and behind it the unused
    // entries must be zero.
    if (static_cast<int>(i) < song_length ? address > static_cast<std::uint32_t>(samples_at)
                                          : address != 0) {
      return false;
    }
  }
  const std::size_t end = static_cast<std::size_t>(samples_at) + 4;
  if (!b.holds(end)) return false;
  // The step depends on the entry, so the loop has no increment and both paths must move on: one
  // byte for a skipped cell, four for a stored one.
  for (std::size_t at = 788; at < end;) {
    if (b.u8(at) == 0x80) {
      ++at;
      continue;
    }
    // A stored cell may not be all zeros, and its first byte must be below 0x80.
    if (b.u8(at) > 0x80 || b.u32(at) == 0) return false;
    at += 4;
  }
  return true;
}

// 15 records of 16 bytes are followed by the song length at 243, 100 order words from 244 and the
// cells from 444. Orders set the number of patterns, and every cell of these is then checked by
// this format's own command numbers.
bool is_game_music_creator(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1024)) return false;
  int sample_bytes = 0;
  for (std::size_t i = 0; i < 15; ++i) {
    const std::size_t d = 16 * i;
    const int length = b.u16(d + 4) << 1;
    if (b.u8(d + 7) > kMaxVolume || length > kMaxWordBytes || b.u16(d + 12) > length) return false;
    sample_bytes += length;
  }
  const int song_length = b.u8(243);
  if (sample_bytes <= 4 || song_length > 0x64 || song_length == 0) return false;
  int patterns = 0;
  int last_entry = 0;
  for (std::size_t i = 0; i < 100; ++i) {
    last_entry = b.u16(244 + i * 2);
    // Entries are byte offsets to patterns of 1024 bytes, so the low ten bits must be clear and
    // the rest is the pattern number: 0x0C00 is pattern 3.
    if ((last_entry & 0x03FF) != 0) return false;
    patterns = std::max(patterns, last_entry >> 10);
  }
  ++patterns;
  // The count is one more than the highest pattern number, so a song that uses pattern 0 alone is
  // rejected.
  if (patterns == 1 || patterns > 100) return false;
  // The players ask for data up to the last order entry's pattern.
  if (!b.holds(444 + static_cast<std::size_t>(last_entry) * 1024 + 100 * 4 + 3)) return false;
  for (std::size_t pattern = 0; pattern < static_cast<std::size_t>(patterns); ++pattern) {
    for (std::size_t cell = 0; cell < 256; ++cell) {
      const std::size_t d = 444 + pattern * 1024 + cell * 4;
      // A cell must lie within the first 64 KiB as well as within the image, whatever the order
      // words allow.
      if (!b.holds(d + 4) || d > 0x10000 - 4) return false;
      const int parameter = b.u8(d + 3);
      switch (b.u8(d + 2) & 0x0F) {
        case 3:
          if (parameter > 0x40) return false;
          break;
        case 4:
          if (parameter > 0x63) return false;
          break;
        case 5:
          // The limit depends on the song: a length of 20 admits parameters up to 21.
          if (parameter > song_length + 1) return false;
          break;
        case 6:
        case 7:
          if (parameter >= 0x02) return false;
          break;
        default:
          break;
      }
    }
  }
  return true;
}

// 15 records of 12 bytes, then pattern addresses up to 0xFFFF.
bool is_titanics_player(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(182)) return false;
  int sample_bytes = 0;
  for (std::size_t i = 0; i < 15; ++i) {
    const std::size_t d = i * 12;
    if (b.u8(d + 7) > kMaxVolume || b.u8(d + 6) != 0) return false;
    const std::int32_t address = b.s32(d);
    // Zero marks a record without sample data. Other addresses must lie behind the records, which
    // take 15 * 12 = 180 bytes.
    if (address != 0 && address < 180) return false;
    const int length = b.u16(d + 4);
    const int loop_start = b.u16(d + 8);
    const int loop_length = b.u16(d + 10);
    // Lengths are words here and are not doubled, so 32768 is 64 KiB. A loop may pass the end by
    // one word, which lets an empty sample keep the loop length of 1 that the next test requires.
    if (loop_start > length || loop_length > length + 1 || length > 32768 || loop_length == 0)
      return false;
    if (length == 0 && (loop_start != 0 || loop_length != 1)) return false;
    sample_bytes += length;
  }
  if (sample_bytes < 2) return false;
  // Reads up to 128 addresses and tests the bounds before each, as the table's length is not
  // stored. The closing 0xFFFF decides for the format, and without it the image is rejected.
  for (std::size_t i = 0; i < 256; i += 2) {
    if (!b.holds(i + 182)) return false;
    const int address = b.u16(180 + i);
    if (address == 0xFFFF) return true;
    if (address < 180) return false;
  }
  return false;
}

}  // namespace vandrel
