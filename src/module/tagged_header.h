// Whether a file with a known tag at byte 1080 has the sample table of a
// module. A tag's four bytes can occur in any file; the instrument records
// before it then hold values no tracker writes, and players refuse a file
// with too many of them.
#ifndef VANDREL_MODULE_TAGGED_HEADER_H_
#define VANDREL_MODULE_TAGGED_HEADER_H_

#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

// A table with more out-of-range values than this is no module's.
inline constexpr int kMaxOutOfRangeRecordValues = 40;

// REQUIRES: image_holds_header(image)
// The out-of-range values of the instrument records: volumes above 64,
// finetune bytes above 15, and loop starts beyond twice their sample's
// length, one count each.
int out_of_range_record_values(const ModuleImage& image, const ModuleLayout& layout);

}  // namespace vandrel

#endif  // VANDREL_MODULE_TAGGED_HEADER_H_
