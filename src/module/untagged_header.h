// Whether a module without a recognised tag can really be a 15-instrument
// module. Any file whose tag positions hold no known tag is laid out as one,
// so modules of other families and files that are no module at all would be
// "converted"; these rules, which every genuine 15-instrument module meets,
// turn them away.
#ifndef VANDREL_MODULE_UNTAGGED_HEADER_H_
#define VANDREL_MODULE_UNTAGGED_HEADER_H_

#include <cstddef>
#include <optional>
#include <string>

#include "module/module_image.h"

namespace vandrel {

enum class UntaggedHeaderRule {
  // Byte 1080 begins the cell of pattern 0, row 30, channel 0 (the first); its high
  // nibble holds the upper bits of a sample number, so it must name 0..15.
  CellSampleAbove15,
  SongLengthAbove128,  // the song-length byte: at most 128 orders
  OrderAbove127,       // each order-table entry: patterns 0..127 only
  VolumeAbove64,       // each instrument record's volume byte: 0..64
};

// The first rule a header breaks, and where.
struct UntaggedHeaderFault {
  UntaggedHeaderRule rule;
  std::size_t offset;  // the byte that breaks it
  int value;           // that byte's value
};

// REQUIRES: image_holds_header(image)
// The first broken rule, in the order of the enumeration and then of the
// bytes; nothing when the header could be that of a 15-instrument module.
std::optional<UntaggedHeaderFault> untagged_header_fault(const ModuleImage& image);

// Which rule was broken, in words, with the byte's position and value.
std::string describe_fault(const UntaggedHeaderFault& fault);

}  // namespace vandrel

#endif  // VANDREL_MODULE_UNTAGGED_HEADER_H_
