// The plausibility rules of a 15-instrument module, one function each.
#include "module/untagged_header.h"

#include <algorithm>
#include <array>
#include <utility>

#include "module/instrument_record.h"
#include "module/module_header.h"
#include "module/stray_cells.h"

namespace vandrel {
namespace {

using Fault = std::optional<UntaggedHeaderFault>;
using Rule = UntaggedHeaderRule;

// The cell's first byte holds sample bits 7..4 in its high nibble: at most
// 0x0F means a sample number of at most 15.
constexpr std::size_t kMaxCellFirstByte = 0x0F;
// Each limit is inclusive: a value equal to it still passes, since above() faults only what
// exceeds it.
constexpr std::size_t kMaxTitleBytes = 5;
constexpr std::size_t kMaxNameBytes = 48;
constexpr std::size_t kMaxVolume = 64;
constexpr std::size_t kMaxLengthWords = 32768;
constexpr std::size_t kMaxSongLength = 128;
constexpr std::size_t kMaxTempo = 220;
constexpr std::size_t kMaxUntaggedPattern = 63;
constexpr std::size_t kPatternBytes = 1024;
// How much of its patterns and samples a file may lack.
constexpr std::size_t kAllowedShortfall = 65536;
// How many cells naming a sample above 15 the first pattern, and the
// patterns the song plays, may have.
constexpr int kMaxStrayCellsOfTheFirstPattern = 16;
constexpr int kMaxStrayCellsOfTheSong = 512;

// These offsets assume 15 records whatever the file turns out to be. A 20-byte title and 15
// records of 30 bytes put the song length at 470 and this byte at 471; the 128 orders follow from
// 472, and the patterns begin at 600.
constexpr std::size_t kTempoOffset = restart_byte_at(kUntaggedInstruments);
constexpr std::size_t kSongLengthOffset = song_length_at(kUntaggedInstruments);
constexpr std::size_t kOrdersOffset = order_table_at(kUntaggedInstruments);
constexpr std::size_t kHeaderSize = pattern_data_at(kUntaggedInstruments);

// Sets the instrument count alone, which suits reading records and adding up sample lengths. The
// pattern count is not filled in, so size_fault takes the caller's layout instead.
ModuleLayout untagged_layout() {
  ModuleLayout layout;
  layout.instruments = kUntaggedInstruments;
  return layout;
}

// Control characters and bytes outside ASCII; 0 pads names and is fine.
bool is_invalid_text_byte(std::uint8_t byte) { return (byte >= 1 && byte < 32) || byte >= 128; }

std::size_t invalid_bytes(std::span<const std::uint8_t> text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), is_invalid_text_byte));
}

// Nothing when value is within limit, otherwise a fault that carries the value for describe_fault.
// With limit 64, 64 passes and 65 is returned; with limit 0 any value but 0 is a fault.
Fault above(Rule rule, std::size_t value, std::size_t limit, int item = 0) {
  if (value <= limit) return std::nullopt;
  return UntaggedHeaderFault{rule, item, value};
}

// With no tag in the file, byte 1080 is pattern data: 1080 - 600 = 480, which is 30 rows of 16
// bytes. Printable text starts at 0x20, so a file with letters here fails at once: "M" is 0x4D,
// above 0x0F.
Fault cell_sample_fault(const ModuleImage& image) {
  return above(Rule::CellSampleAbove15, image.byte(kTagOffset), kMaxCellFirstByte);
}

Fault title_fault(const ModuleImage& image) {
  return above(Rule::TitleBytes, invalid_bytes(image.range(0, kTitleSize)), kMaxTitleBytes);
}

Fault name_fault(const ModuleImage& image) {
  // The count starts with the title's bytes, so a title with 5 of them leaves 43 for the 15 names.
  std::size_t count = invalid_bytes(image.range(0, kTitleSize));
  for (int number = 1; number <= kUntaggedInstruments; ++number) {
    count += invalid_bytes(image.range(instrument_record_at(number), kRecordNameSize));
  }
  return above(Rule::NameBytes, count, kMaxNameBytes);
}

Fault record_fault(const ModuleImage& image) {
  for (int number = 1; number <= kUntaggedInstruments; ++number) {
    const InstrumentRecord record = read_instrument_record(image, untagged_layout(), number);
    // Within a record the order is volume, finetune, length, and a record's length comes before
    // the next record's volume. The length is held in bytes and compared in words: 65,536 bytes
    // give 32,768 and pass.
    for (const Fault fault :
         {above(Rule::VolumeAbove64, static_cast<std::size_t>(record.volume), kMaxVolume, number),
          above(Rule::FinetuneSet, record.finetune_byte, 0, number),
          above(Rule::LengthAbove32768Words, record.length / 2, kMaxLengthWords, number)}) {
      if (fault) return fault;
    }
  }
  return std::nullopt;
}

Fault silence_fault(const ModuleImage& image) {
  if (announced_sample_bytes(image, untagged_layout()) == 0) {
    return UntaggedHeaderFault{Rule::NoSampleData};
  }
  // One non-zero volume is enough, even that of a sample without data.
  for (int number = 1; number <= kUntaggedInstruments; ++number) {
    if (read_instrument_record(image, untagged_layout(), number).volume != 0) return std::nullopt;
  }
  return UntaggedHeaderFault{Rule::AllVolumesZero};
}

Fault song_fault(const ModuleImage& image) {
  if (Fault fault =
          above(Rule::SongLengthAbove128, image.byte(kSongLengthOffset), kMaxSongLength)) {
    return fault;
  }
  return above(Rule::TempoAbove220, image.byte(kTempoOffset), kMaxTempo);
}

Fault order_fault(const ModuleImage& image) {
  // The whole table is checked, including entries past the song length that the song never
  // reaches.
  const auto orders = image.range(kOrdersOffset, kOrderTableLength);
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (Fault fault =
            above(Rule::OrderAbove63, orders[i], kMaxUntaggedPattern, static_cast<int>(i))) {
      return fault;
    }
  }
  // All three must be 0 together: a song length of 0 beside a non-zero tempo byte passes.
  const bool blank =
      image.byte(kSongLengthOffset) == 0 && image.byte(kTempoOffset) == 0 &&
      std::all_of(orders.begin(), orders.end(), [](std::uint8_t e) { return e == 0; });
  if (blank) return UntaggedHeaderFault{Rule::BlankSong};
  return std::nullopt;
}

// The bytes after the header that the layout's patterns and the samples
// take.
std::size_t needed_after_header(const ModuleImage& image, const ModuleLayout& layout) {
  return static_cast<std::size_t>(layout.patterns) * kPatternBytes +
         announced_sample_bytes(image, layout);
}

Fault size_fault(const ModuleImage& image, const ModuleLayout& layout) {
  // The allowance is added on this side because the sizes are unsigned: taking 65,536 from a
  // smaller need would wrap round. For the same reason the image must be at least kHeaderSize
  // long. With 10 patterns and 80,000 sample bytes the need is 90,240, so 24,704 bytes after the
  // header pass and 24,703 do not.
  if (image.size() - kHeaderSize + kAllowedShortfall >= needed_after_header(image, layout)) {
    return std::nullopt;
  }
  // The value is what the file really holds, without the allowance, so the message shows a gap of
  // more than 65,536 bytes.
  return UntaggedHeaderFault{Rule::TooShort, 0, image.size() - kHeaderSize,
                             needed_after_header(image, layout)};
}

std::size_t pattern_at(std::size_t pattern) {
  return kHeaderSize + pattern * kFourChannelPatternBytes;
}

Fault first_pattern_fault(const ModuleImage& image) {
  // No count comes back when the pattern is not there whole. That needs its own rule, because the
  // allowance in size_fault lets through a file that ends inside its first pattern.
  const std::optional<int> stray = stray_cells(image, pattern_at(0), SampleLimit::k15);
  if (!stray) return UntaggedHeaderFault{Rule::FirstPatternMissing, 0, image.size() - kHeaderSize};
  return above(Rule::FirstPatternCells, static_cast<std::size_t>(*stray),
               kMaxStrayCellsOfTheFirstPattern);
}

// Each pattern the song plays counts once; one the file ends inside counts
// no cell.
Fault song_patterns_fault(const ModuleImage& image) {
  // The song length byte can reach 255, so it is cut to the table's length to keep the range
  // inside the orders.
  const auto played = image.range(
      kOrdersOffset, std::min<std::size_t>(image.byte(kSongLengthOffset), kOrderTableLength));
  std::size_t count = 0;
  // One slot for each value an order byte can take, so the index stays in bounds without relying
  // on order_fault having run.
  std::array<bool, 256> counted{};
  for (const std::uint8_t pattern : played) {
    // Marks the pattern and tells whether it was marked before: orders 0, 1, 0, 2 count patterns
    // 0, 1 and 2.
    if (std::exchange(counted[pattern], true)) continue;
    count += static_cast<std::size_t>(
        stray_cells(image, pattern_at(pattern), SampleLimit::k15).value_or(0));
  }
  return above(Rule::PlayedPatternCells, count, kMaxStrayCellsOfTheSong);
}

std::string hex_byte(std::size_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[value >> 4 & 0x0F] + kDigits[value & 0x0F];
}

}  // namespace

std::optional<UntaggedHeaderFault> untagged_header_fault(const ModuleImage& image,
                                                         const ModuleLayout& layout) {
  // The list's order decides which fault is reported when several rules are broken, and must
  // follow the enumeration. The size rule stands apart because it also needs the layout.
  for (const auto rule : {cell_sample_fault, title_fault, name_fault, record_fault, silence_fault,
                          song_fault, order_fault}) {
    if (const auto fault = rule(image)) return fault;
  }
  return size_fault(image, layout);
}

std::optional<UntaggedHeaderFault> untagged_pattern_fault(const ModuleImage& image) {
  // Pattern 0 is checked even when the song never plays it; when it does, its cells count again
  // towards the song's limit.
  if (Fault fault = first_pattern_fault(image)) return fault;
  return song_patterns_fault(image);
}

std::string describe_fault(const UntaggedHeaderFault& fault) {
  const auto text = [](auto value) { return std::to_string(value); };
  const std::string sample = "sample " + text(fault.item);
  // There is no default case, so a compiler can warn when a new rule lacks its text.
  switch (fault.rule) {
    case Rule::CellSampleAbove15:
      return "byte 1080 is " + hex_byte(fault.value) +
             ", which in its first pattern would name a sample above 15";
    case Rule::TitleBytes:
      return "the title has " + text(fault.value) + " control or non-ASCII bytes, more than " +
             text(kMaxTitleBytes);
    case Rule::NameBytes:
      return "the title and sample names have " + text(fault.value) +
             " control or non-ASCII bytes, more than " + text(kMaxNameBytes);
    case Rule::VolumeAbove64:
      return sample + " has volume " + text(fault.value) + ", above " + text(kMaxVolume);
    case Rule::FinetuneSet:
      return sample + " has finetune byte " + text(fault.value) + ", where these modules have 0";
    case Rule::LengthAbove32768Words:
      // The fault holds words, doubled here into bytes: 32,769 is shown as 65,538, above 65,536.
      return sample + " is " + text(fault.value * 2) + " bytes long, above " +
             text(kMaxLengthWords * 2);
    case Rule::NoSampleData:
      return "no sample has any data";
    case Rule::AllVolumesZero:
      return "every sample has volume 0";
    case Rule::SongLengthAbove128:
      return "the song length is " + text(fault.value) + ", above " + text(kMaxSongLength);
    case Rule::TempoAbove220:
      // The 471 is written out and must stay equal to kTempoOffset.
      return "the tempo (byte 471) is " + text(fault.value) + ", above " + text(kMaxTempo);
    case Rule::OrderAbove63:
      return "order " + text(fault.item) + " names pattern " + text(fault.value) + ", above " +
             text(kMaxUntaggedPattern);
    case Rule::BlankSong:
      return "the song length, the tempo and every order are 0";
    case Rule::TooShort:
      return "its patterns and samples take " + text(fault.needed) +
             " bytes after the header, and the file has only " + text(fault.value);
    case Rule::FirstPatternMissing:
      return "its first pattern takes " + text(kFourChannelPatternBytes) +
             " bytes after the header, and the file has only " + text(fault.value);
    case Rule::FirstPatternCells:
      return text(fault.value) + " cells of its first pattern name a sample above 15, more than " +
             text(kMaxStrayCellsOfTheFirstPattern);
    case Rule::PlayedPatternCells:
      return "the patterns its song plays have " + text(fault.value) +
             " cells that name a sample above 15, more than " + text(kMaxStrayCellsOfTheSong);
  }
  return {};
}

}  // namespace vandrel
