// 15-instrument modules whose order table names, past the song's end,
// patterns that the file does not store: trackers and rippers left such
// entries behind when they cut the patterns. Counting those patterns would
// take the samples for pattern data, so players leave them out when the
// bytes where the first of them would lie do not read as a pattern, unless
// the file is exactly as long as the module that stores them all.
#ifndef VANDREL_MODULE_HIDDEN_PATTERNS_H_
#define VANDREL_MODULE_HIDDEN_PATTERNS_H_

#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

// A pattern with more cells that name a sample above 31 than this is not
// one (see stray_cells.h).
inline constexpr int kMaxStrayCellsOfAHiddenPattern = 64;

// REQUIRES: image_holds_header(image), layout.instruments == 15,
//           layout.module_offset == 0, layout.patterns from the order table
// The patterns to count: those the song's orders name (the entries before
// the song length), when the table names more, the file's size is not
// exactly that of the module with every pattern the table names, and the
// file ends before the first pattern past the song's or that pattern has
// more than 64 cells naming a sample above 31; else layout.patterns.
int patterns_without_hidden(const ModuleImage& image, const ModuleLayout& layout);

}  // namespace vandrel

#endif  // VANDREL_MODULE_HIDDEN_PATTERNS_H_
