// The structural tests of other trackers' formats. Offsets and limits are
// those of the players' loaders; a field past the file's end reads as 0.
#include "module/foreign/format_probes.h"

#include <algorithm>
#include <cstdint>

#include "module/foreign/packed_bytes.h"

namespace vandrel {
namespace {

// A little-endian field, as the loaders of PC formats read them.
std::uint32_t u32_little(const PackedBytes& b, std::size_t at) {
  // Each byte is widened to unsigned 32 bits before its shift, because a byte of 0x80 or more
  // moved up by 24 would not fit a signed int. The bytes 10 27 00 00 (hex) give 0x2710, or 10000.
  return static_cast<std::uint32_t>(b.u8(at)) | static_cast<std::uint32_t>(b.u8(at + 1)) << 8 |
         static_cast<std::uint32_t>(b.u8(at + 2)) << 16 |
         static_cast<std::uint32_t>(b.u8(at + 3)) << 24;
}

int u16_little(const PackedBytes& b, std::size_t at) { return b.u8(at) | b.u8(at + 1) << 8; }

// The players' test of a name: no byte above 0x7F, and no control byte
// but backspace.
bool is_player_name(const PackedBytes& b, std::size_t at, std::size_t length) {
  // Zero bytes pass at every position, so a name padded with zeros, or an empty one, is accepted.
  for (std::size_t i = at; i < at + length; ++i) {
    const int byte = b.u8(i);
    if (byte > 0x7F || (byte > 0 && byte < 32 && byte != 0x08)) return false;
  }
  return true;
}

}  // namespace

bool is_images_music_system(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1084)) return false;
  int sample_bytes = 0;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = 20 + i * 30;
    const int size = b.u16(d + 22);
    const int loop_start = b.u16(d + 26);
    sample_bytes += size * 2;
    if (!is_player_name(b, d, 20) || b.u8(d + 25) > kMaxVolume || size > 0x8000) return false;
    // The loop length is held to twice the size: a size of 100 allows a loop start up to 100 and a
    // loop length up to 200. An empty sample must start its loop at 0, but its loop length is not
    // tested.
    if (loop_start > size || (size != 0 && b.u16(d + 28) > 2 * size)) return false;
  }
  if (sample_bytes < 8 || b.u8(951) > 1 || b.u8(1083) != 0x3C) return false;
  const int song_length = b.u8(950);
  if (song_length == 0 || song_length > 0x7F) return false;
  int largest = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(song_length); ++i) {
    largest = std::max(largest, b.u8(952 + i));
  }
  // The pattern count is the largest order within the song length plus one, so an entry of 126
  // passes and 127 is refused.
  return largest + 1 <= 0x7F;
}

bool is_coconizer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(1 + 20 + 3 + 8) || (b.u8(0) != 0x84 && b.u8(0) != 0x88)) return false;
  bool return_in_title = false;
  for (std::size_t i = 1; i <= 20; ++i) return_in_title = return_in_title || b.u8(i) == 0x0D;
  const int instruments = b.u8(21);
  if (!return_in_title || instruments == 0 || instruments > 100) return false;
  const auto offset_fits = [](std::uint32_t offset) { return offset >= 64 && offset <= 0x100000; };
  if (!offset_fits(u32_little(b, 24)) || !offset_fits(u32_little(b, 28))) return false;
  // A record past the file's end reads as zeros and fails the lower limit of 64 on its offset, so
  // a truncated table is refused without a length check here.
  for (std::size_t i = 0; i < static_cast<std::size_t>(instruments); ++i) {
    const std::size_t d = 32 + i * 32;
    // A field of 0x80000000 or more turns negative in these casts, and the lower limits below
    // refuse it.
    const auto offset = static_cast<std::int32_t>(u32_little(b, d));
    const auto length = static_cast<std::int32_t>(u32_little(b, d + 4));
    const auto volume = static_cast<std::int32_t>(u32_little(b, d + 8));
    const auto loop_start = static_cast<std::int32_t>(u32_little(b, d + 12));
    const auto loop_size = static_cast<std::int32_t>(u32_little(b, d + 16));
    if (offset < 64 || offset > 0x100000 || volume < 0 || volume > 0xFF) return false;
    if (length < 0 || loop_start < 0 || loop_size < 0) return false;
    if (length > 0x100000 || loop_start > 0x100000 || loop_size > 0x100000) return false;
    // The limits above keep this sum from overflowing. With a length of 1000 and a loop start of
    // 200, a loop size of 801 still passes; a loop start of 0 skips the test.
    if (loop_start > 0 && loop_start + loop_size - 1 > length) return false;
  }
  return true;
}

bool is_magnetic_fields_packer(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(384) || b.u8(249) != 0x7F) return false;
  for (std::size_t i = 0; i < 31; ++i) {
    const std::size_t d = i * 8;
    const int length = b.u16(d);
    const int loop_start = b.u16(d + 4);
    const int loop_size = b.u16(d + 6);
    if (length > 0x7FFF || (b.u8(d + 2) & 0xF0) != 0 || b.u8(d + 3) > kMaxVolume) return false;
    if (loop_start > length || loop_start + loop_size - 1 > length) return false;
    // An empty sample may have a loop size of 0, so a record of zeros passes.
    if (length > 0 && loop_size == 0) return false;
  }
  return b.u8(248) == b.u16(378) && b.u16(378) == b.u16(380);
}

bool is_composer_670(const ModuleImage& image) {
  constexpr std::size_t kSampleNames = 2;
  // Each block starts where the one before it ends, which gives 418, 930, 1346 and 1698 and, with
  // 256 orders, a header of 1954 bytes. Changing one record size moves every later block.
  constexpr std::size_t kSamples = kSampleNames + 32 * 13;
  constexpr std::size_t kFmNames = kSamples + 32 * 16;
  constexpr std::size_t kFmInstruments = kFmNames + 32 * 13;
  constexpr std::size_t kOrders = kFmInstruments + 32 * 11;
  const PackedBytes b(image);
  if (!b.holds(kOrders + 256) || b.u8(0) < 1 || b.u8(0) > 15) return false;
  for (std::size_t i = 0; i < 256; ++i) {
    if (b.u8(kOrders + i) >= 128 && b.u8(kOrders + i) != 0xFF) return false;
  }
  bool sounds = false;
  for (std::size_t i = 0; i < 32; ++i) {
    const std::size_t sample = kSamples + i * 16;
    const std::size_t fm = kFmInstruments + i * 11;
    const std::uint32_t length = u32_little(b, sample + 4);
    const std::uint32_t loop_start = u32_little(b, sample + 8);
    const std::uint32_t loop_end = u32_little(b, sample + 12);
    if (b.u8(kSampleNames + i * 13 + 12) != 0 || u32_little(b, sample) != 0 || length > 0xFFFFF ||
        b.u8(kFmNames + i * 13 + 12) != 0 || (b.u8(fm) & 0xF0) != 0 || (b.u8(fm + 5) & 0xFC) != 0 ||
        (b.u8(fm + 10) & 0xFC) != 0) {
      return false;
    }
    // A loop end of 0xFFFFF or more skips the loop checks, as does an empty sample.
    if (length != 0 && loop_end < 0xFFFFF && (loop_end > length || loop_start > loop_end))
      return false;
    // One non-empty sample or one non-zero FM byte is enough. Without this, a valid speed followed
    // by nothing but zeros would pass.
    for (std::size_t k = 0; k < 11; ++k) sounds = sounds || b.u8(fm + k) != 0;
    sounds = sounds || length != 0;
  }
  return sounds;
}

bool is_karl_morton(const ModuleImage& image) {
  constexpr std::uint32_t kHeaderSize = 8 + 32 + 31 * 34 + 14;
  const PackedBytes b(image);
  if (!b.holds(kHeaderSize) || !b.has(0, "SONG")) return false;
  const std::uint32_t length = u32_little(b, 4);
  const std::uint32_t channels = u32_little(b, 1096);
  // The length is compared with the header size first, so that the unsigned subtraction cannot
  // wrap. The header is 1108 bytes, so a length of 5108 needs 4000 at byte 1104.
  if (length < kHeaderSize || length - kHeaderSize != u32_little(b, 1104) || length > 0x40000 ||
      u16_little(b, 1094) != 0 || channels < 1 || channels > 4) {
    return false;
  }
  // The name: printable, ended by a zero, and zeros after it.
  bool ended = false;
  for (std::size_t i = 8; i < 40; ++i) {
    const int byte = b.u8(i);
    if ((byte > 0 && byte < 0x20) || (ended && byte != 0)) return false;
    ended = ended || byte == 0;
  }
  return ended;
}

bool is_funktracker(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(12) || !b.has(0, "Funk")) return false;
  const int cpu_and_card = b.u8(6);
  // The size stored at byte 8 must equal the file's own, so a truncated or padded file is not
  // recognised.
  return (b.u8(5) >> 1) >= 10 && (cpu_and_card >> 4) <= 7 && (cpu_and_card & 0x0F) <= 9 &&
         u32_little(b, 8) >= 1024 && u32_little(b, 8) == image.size();
}

bool is_liquid_tracker_no(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(37) || b.u32(0) != 0x4E4F0000 || b.u8(4) != 20) return false;
  for (std::size_t i = 5; i < 25; ++i) {
    if (b.u8(i) == 0) return false;
  }
  const int channels = b.u8(36);
  return b.u8(34) != 0 && channels > 0 && channels <= 16;
}

bool is_arc_archive(const ModuleImage& image) {
  const PackedBytes b(image);
  if (!b.holds(19) || b.u8(0) != 0x1A) return false;
  for (std::size_t i = 0; i < 13; ++i) {
    const int byte = b.u8(2 + i);
    if (byte == 0) {
      if (i == 0) return false;
      // Bytes after the terminating zero are not tested, and a name that fills all 13 bytes
      // without a zero passes.
      break;
    }
    if (byte < 0x20 || byte > 0x7E) return false;
  }
  if (u32_little(b, 15) > 512 * 1024) return false;
  // The top bit is dropped before the method is checked, so 0x82 counts as method 2.
  const int method = b.u8(1) & 0x7F;
  return (method >= 1 && method <= 9 && method != 7) || method == 0x7F;
}

}  // namespace vandrel
