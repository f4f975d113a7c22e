// Whether a file without a recognised tag can really be a 15-instrument
// module. Any file whose tag positions hold no known tag is laid out as one,
// so modules of other families and files that are no module at all would be
// "converted"; these rules, which players apply to such files too and which
// genuine 15-instrument modules meet, turn them away: rules of the header,
// and rules of the pattern data, whose cells name samples up to 15 only.
#ifndef VANDREL_MODULE_UNTAGGED_HEADER_H_
#define VANDREL_MODULE_UNTAGGED_HEADER_H_

#include <cstddef>
#include <optional>
#include <string>

#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

// The rules, in the order they are checked.
enum class UntaggedHeaderRule {
  // Byte 1080 begins the cell of pattern 0, row 30, channel 1; its high
  // nibble holds the upper bits of a sample number, so it must name 0..15.
  CellSampleAbove15,
  TitleBytes,             // at most 5 control or non-ASCII bytes (1..31, 128..255) in the title
  NameBytes,              // at most 48 of them in the title and the 15 names together
  VolumeAbove64,          // each record's volume: 0..64
  FinetuneSet,            // each record's finetune byte: 0
  LengthAbove32768Words,  // each record's length: at most 32,768 words
  NoSampleData,           // the lengths add up to more than 0
  AllVolumesZero,         // some volume is not 0
  SongLengthAbove128,
  TempoAbove220,  // byte 471, where these modules keep their tempo
  OrderAbove63,   // each order-table entry: patterns 0..63 only
  BlankSong,      // the song length, byte 471 and every order entry all 0
  TooShort,       // the file lacks more than 64 KiB of its patterns and samples
  // The pattern data's rules, checked once the file holds the layout's
  // patterns; a cell names a sample above 15 when its first byte is above
  // 0x0F (see stray_cells.h).
  FirstPatternMissing,  // the file holds the first pattern whole
  FirstPatternCells,    // at most 16 of its cells name a sample above 15
  PlayedPatternCells,   // at most 512 in the patterns the song plays, each counted once
};

// The first rule a header breaks, and what breaks it.
struct UntaggedHeaderFault {
  UntaggedHeaderRule rule;
  int item = 0;            // the sample number or order index, where the rule has one
  std::size_t value = 0;   // the value or count that breaks it; for TooShort and
                           // FirstPatternMissing the bytes after the header
  std::size_t needed = 0;  // TooShort: the bytes the patterns and samples take
};

// REQUIRES: image_holds_header(image), layout == detect_layout(image),
//           layout.instruments == 15, layout.module_offset == 0
// The first broken rule of the header, in the order of the enumeration
// (the records' rules record by record); nothing when the header could be
// that of a 15-instrument module. The size rule counts the layout's
// patterns, with the allowance of 64 KiB that players give broken files.
std::optional<UntaggedHeaderFault> untagged_header_fault(const ModuleImage& image,
                                                         const ModuleLayout& layout);

// REQUIRES: image_holds_header(image), and detect_layout(image) has 15
//           instruments and module_offset 0
// The first broken rule of the pattern data, in the order of the
// enumeration; nothing when the patterns could be a 15-instrument module's.
std::optional<UntaggedHeaderFault> untagged_pattern_fault(const ModuleImage& image);

// Which rule was broken, in words, with the value that breaks it.
std::string describe_fault(const UntaggedHeaderFault& fault);

}  // namespace vandrel

#endif  // VANDREL_MODULE_UNTAGGED_HEADER_H_
