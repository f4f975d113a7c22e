// The tests of packed-module formats that begin with a signature: bytes
// that name the packer, then the checks of the fields that follow. Offsets
// and limits are those of the players' unpackers.
#include <algorithm>
#include <array>

#include "module/foreign/packed_bytes.h"
#include "module/foreign/packer_probes.h"

namespace vandrel {
namespace {

using namespace std::string_view_literals;

// The 68000 code at the start of a Promizer file.
constexpr std::array<int, 16> kPromizerCode = {0x60, 0x38, 0x60, 0x00, 0x00, 0xA0, 0x60, 0x00,
                                               0x01, 0x3E, 0x60, 0x00, 0x01, 0x0C, 0x48, 0xE7};

// Promizer 1.0c and 1.8a differ in a byte of that code and in two bytes of
// the replay routine.
bool is_promizer(const ModuleImage& image, int version_byte, int routine_byte, int routine_next) {
  const PackedBytes b(image);
  if (!b.holds(22)) return false;
  for (std::size_t i = 0; i < kPromizerCode.size(); ++i) {
    if (b.u8(i) != kPromizerCode[i]) return false;
  }
  // The version byte is compared before the longer length is required; 4714 is the end of the word
  // at 4712 read next.
  if (b.u8(21) != version_byte || !b.holds(4714)) return false;
  return (b.u16(4712) & 0x03) == 0 && b.u8(36) == routine_byte && b.u8(37) == routine_next;
}

// Prorunner 1.0 and Wanton Packer keep a ProTracker header with their own
// tag, the song length below 128 and 0x7F after it.
bool has_protracker_song_bytes(const PackedBytes& b) {
  // A song length of 0 passes here, since just the upper limit is tested.
  return b.u8(951) == kMaxOrderEntry && b.u8(950) <= kMaxOrderEntry;
}

// A Tracker Packer sample record from `at`: finetune, volume, then the
// length, loop start and loop length in words, each within 64 KiB and the
// loop within the sample.
bool tracker_packer_sample_fits(const PackedBytes& b, std::size_t at) {
  const int length = b.u16(at + 2) << 1;
  const int loop_start = b.u16(at + 4) << 1;
  const int loop_length = b.u16(at + 6) << 1;
  if (length > 0xFFFF || loop_start > 0xFFFF || loop_length > 0xFFFF) return false;
  // The two spare bytes let an empty sample keep a loop of one word: length 0, start 0 and loop
  // length 2 give 2 > 2, which is false. Finetune and volume, at the first two bytes, are left to
  // the callers.
  if (loop_start + loop_length > length + 2) return false;
  // A loop that starts past 0 must have a length; a start of 0 with no length means no loop and
  // passes.
  return loop_start == 0 || loop_length != 0;
}

// Tracker Packer 2 and 3: the signature, a sample count in eighths, the
// records from byte 28 and the song length after them.
bool is_tracker_packer_23(const ModuleImage& image, std::string_view signature) {
  const PackedBytes b(image);
  if (!b.holds(1024) || !b.has(0, signature)) return false;
  // The word holds eight times the sample count, which is also the size of the records in bytes:
  // 248 means 31 samples, while 12 is refused because it is not a multiple of eight.
  const int count = b.u16(28);
  if (count == 0 || (count & 0x07) != 0 || (count >> 3) > 31) return false;
  const int samples = count >> 3;
  for (int i = 0; i < samples; ++i) {
    // The records start at byte 30, after the count word. This loop adds the 30 at each read,
    // while the next one includes it in its own offset.
    const std::size_t d = static_cast<std::size_t>(i) * 8;
    if (b.u8(d + 30) > kMaxFinetune || b.u8(d + 31) > kMaxVolume) return false;
  }
  int sample_bytes = 0;
  for (int i = 0; i < samples; ++i) {
    const std::size_t d = static_cast<std::size_t>(i) * 8 + 30;
    if (!tracker_packer_sample_fits(b, d)) return false;
    sample_bytes += b.u16(d + 2) << 1;
  }
  if (sample_bytes <= 4) return false;
  // The song length is the second byte after the records: with 31 samples they end at byte 278 and
  // it is read from 279.
  const int song_length = b.u8(static_cast<std::size_t>(samples) * 8 + 31);
  return song_length != 0 && song_length <= 128;
}

}  // namespace

bool is_ac1d_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(896) || b.u8(2) != 0xAC || b.u8(3) != 0x1D || b.u8(0) > kMaxOrderEntry) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    if (b.u8(10 + 8 * i) > kMaxFinetune) return false;
  }
  for (std::size_t i = 0; i < 128; ++i) {
    if (b.u8(768 + i) > kMaxOrderEntry) return false;
  }
  return true;
}

bool is_fuchs_tracker(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(196) || !b.has(192, "SONG"sv)) return false;
  const std::int32_t announced = b.s32(10);
  // The size is read as signed, so a value of 0x80000000 or more is negative and fails the lower
  // limit.
  if (announced <= 2 || announced >= 65535 * 16) return false;
  int sample_bytes = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    // The fields are parallel arrays with a step of two bytes, not records: lengths from byte 14,
    // volumes from 46, and from 78 a word that may not exceed the sample's length.
    const std::size_t d = i * 2;
    const int length = b.u16(d + 14);
    if (b.u8(d + 46) > kMaxVolume || length < b.u16(d + 78)) return false;
    sample_bytes += length;
  }
  if (sample_bytes <= 2 || sample_bytes > announced) return false;
  for (std::size_t i = 0; i < 40; ++i) {
    // These are every second byte from 113 to 191, the last one just before the "SONG" mark at
    // 192.
    if (b.u8(i * 2 + 113) > 40) return false;
  }
  return true;
}

bool is_fc_m_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(37 + 8 * 31) || !b.has(0, "FC-M"sv) || b.u8(4) != 0x01 || b.u8(5) != 0x00) {
    return false;
  }
  for (std::size_t i = 0; i < 31; ++i) {
    if (b.u8(37 + 8 * i) > kMaxVolume) return false;
  }
  return true;
}

bool is_fuzzac_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(2115) || !b.has(0, "M1.0"sv)) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    if (b.u8(72 + i * 68) > kMaxFinetune || b.u8(73 + i * 68) > kMaxVolume) return false;
    if (b.u16(i * 68 + 66) > 0x8000) return false;
  }
  // Byte 2114 is the first after the 31 records of 68 bytes that start at byte 6.
  return b.u8(2114) != 0;
}

bool is_hornet_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1084) || !b.has(1080, "HRT!"sv)) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = 20 + i * 30;
    if (b.u8(d + 24) > kMaxFinetune || b.u8(d + 25) > kMaxVolume) return false;
  }
  return true;
}

// "M." and an "a" at 15, 15 volumes, then tracks of three-byte cells
// listed from byte 512 up to 0xFF.
bool is_kefrens_sound_machine(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1536) || !b.has(0, "M."sv) || b.u8(15) != 'a') return false;
  for (std::size_t i = 0; i < 15; ++i) {
    if (b.u8(54 + i * 32) > kMaxVolume) return false;
  }
  int last_track = 0;
  std::size_t i = 0;
  for (; i < 1024 && b.u8(512 + i) != 0xFF; ++i) last_track = std::max(last_track, b.u8(512 + i));
  // The list must end with 0xFF within its 1024 bytes, which run up to the first track at 1536. An
  // empty list, or one that names no track but 0, is refused too.
  if (i == 1024 || last_track == 0) return false;
  const std::size_t tracks = static_cast<std::size_t>(last_track);
  // Tracks are numbered from 0 and take 64 rows of 3 bytes, 192 in all, so the extra 64 * 3 covers
  // the last one. A highest track of 5 needs 2688 bytes.
  if (!b.holds(1536 + tracks * 192 + 64 * 3)) return false;
  for (std::size_t track = 0; track <= tracks; ++track) {
    for (std::size_t row = 0; row < 64; ++row) {
      // The first byte of each cell is tested in every track up to the highest, including those
      // the list never names.
      if (b.u8(1536 + track * 192 + row * 3) > 0x24) return false;
    }
  }
  return true;
}

bool is_module_protector_with_id(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(382) || !b.has(0, "TRK1"sv)) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    if (b.u8(6 + 8 * i) > kMaxFinetune) return false;
  }
  const int song_length = b.u8(252);
  if (song_length == 0 || song_length > kMaxOrderEntry) return false;
  int largest = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    if (b.u8(254 + i) > kMaxOrderEntry) return false;
    // All 128 entries count towards the largest pattern, even those past the song length.
    largest = std::max(largest, b.u8(254 + i));
  }
  // A pattern has 256 cells of 4 bytes. A largest entry of 3 gives 4 patterns, 1024 cells and 4096
  // bytes, so the file must hold at least 4478.
  const std::size_t cells = static_cast<std::size_t>(largest + 1) << 8;
  if (!b.holds(382 + cells * 4)) return false;
  for (std::size_t i = 0; i < cells; ++i) {
    if (b.u8(382 + i * 4) > 19) return false;
  }
  return true;
}

// "MODU", then the offsets of its "BODY" and "SAMP" parts.
bool is_novotrade_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(64) || !b.has(0, "MODU"sv)) return false;
  // Each offset is relative: a word of 300 at byte 20 puts "BODY" at 304, and a word of 2000 at
  // byte 28 then puts "SAMP" at 2308. Offsets past the file's end need no check of their own,
  // since has() is false there.
  const std::size_t body = static_cast<std::size_t>(b.u16(20)) + 4;
  const std::size_t samples = static_cast<std::size_t>(b.u16(28)) + body + 4;
  return b.has(body, "BODY"sv) && b.has(samples, "SAMP"sv);
}

// The version bytes 0xD2 and 0xCE differ, so no file passes both Promizer tests.
bool is_promizer_18a(const ModuleImage& image) { return is_promizer(image, 0xD2, 0x11, 0x00); }

bool is_promizer_10c(const ModuleImage& image) { return is_promizer(image, 0xCE, 0x10, 0xFC); }

bool is_prorunner_1(const ModuleImage& image) {
  const PackedBytes b(image);
  return b.holds(1084) && b.has(1080, "SNT."sv) && has_protracker_song_bytes(b);
}

bool is_prorunner_2(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(12 + 31 * 8) || !b.has(0, "SNT!"sv)) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    if (b.u8(11 + i * 8) > kMaxVolume || b.u8(10 + i * 8) > kMaxFinetune) return false;
  }
  return true;
}

// 0x03C0 at byte 10, records of 14 bytes whose sample addresses lie past
// the header, and 128 pattern addresses past the samples.
bool is_pha_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  // The 128 pattern addresses fill bytes 448 to 959, so the header ends at 960, the 0x3C0 that the
  // address tests below use.
  if (!b.holds(451 + 128 * 4) || b.u8(10) != 0x03 || b.u8(11) != 0xC0) return false;
  std::int64_t sample_bytes = 0;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = i * 14;
    sample_bytes += b.u16(d) << 1;
    if (b.u8(d + 3) > kMaxVolume || (b.u16(d + 4) << 1) > sample_bytes) return false;
    if (b.u32(d + 8) < 0x3C0) return false;
  }
  if (sample_bytes <= 2 || sample_bytes > 31 * 65535) return false;
  for (std::size_t i = 0; i < 128; ++i) {
    // The address is widened to 64 bits so that adding 2 to the largest signed value cannot
    // overflow; one with its top bit set is negative and is refused.
    const std::int64_t address = b.s32(448 + i * 4);
    // With 5000 bytes of samples, the lowest pattern address that passes is 5958.
    if (address < 960 || address + 2 - 960 < sample_bytes) return false;
  }
  return true;
}

bool is_wanton_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  // The tag is two bytes long, so the file need only reach byte 1082, and the two bytes after the
  // tag are not looked at.
  return b.holds(1082) && b.has(1080, "WN"sv) && has_protracker_song_bytes(b);
}

bool is_tracker_packer_3(const ModuleImage& image) {
  return is_tracker_packer_23(image, "CPLX_TP3"sv);
}

bool is_tracker_packer_2(const ModuleImage& image) {
  return is_tracker_packer_23(image, "MEXX_TP2"sv);
}

bool is_tracker_packer_1(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1024) || !b.has(0, "MEXX"sv)) return false;
  const std::int32_t size = b.s32(4);
  // The upper limit also keeps out Tracker Packer 2 files, which begin with "MEXX" too: their next
  // four bytes, "_TP2", read as 0x5F545032, far above it.
  if (size < 794 || size > 2129178) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = i * 8 + 32;
    if (b.u8(d) > kMaxFinetune || b.u8(d + 1) > kMaxVolume) return false;
  }
  const std::int32_t samples_at = b.s32(28);
  if (samples_at == 0 || samples_at > size) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    if (!tracker_packer_sample_fits(b, i * 8 + 32)) return false;
  }
  // The word after the 31 records holds the song length less one, so 127 stands for 128 positions
  // and is the largest that passes.
  return b.u16(280) + 1 <= 128;
}

bool is_skyt_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(8 * 31 + 12)) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    if (b.u8(8 * i + 4) > kMaxVolume) return false;
  }
  return b.has(256, "SKYT"sv);
}

bool is_the_player_4(const ModuleImage& image) {
  const PackedBytes b(image);
  return b.holds(8) && (b.has(0, "P40A"sv) || b.has(0, "P40B"sv) || b.has(0, "P41A"sv));
}

bool is_the_player_5_signed(const ModuleImage& image) {
  // No length check is needed first: has() is false for a file shorter than the signature.
  return PackedBytes(image).has(0, "P50A"sv);
}

bool is_the_player_60_signed(const ModuleImage& image) {
  return PackedBytes(image).has(0, "P60A"sv);
}

bool is_the_player_61_signed(const ModuleImage& image) {
  return PackedBytes(image).has(0, "P61A"sv);
}

}  // namespace vandrel
