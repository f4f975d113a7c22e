// 15-instrument modules whose order table names, past the song's end,
// patterns that the file does not store: trackers and rippers left such
// entries behind when they cut the patterns. Counting those patterns would
// take the samples for pattern data, so players leave them out when the
// file has no room for them but has room for the song's own patterns.
#ifndef VANDREL_MODULE_HIDDEN_PATTERNS_H_
#define VANDREL_MODULE_HIDDEN_PATTERNS_H_

#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

// REQUIRES: image_holds_header(image), layout.instruments == 15,
//           layout.module_offset == 0, layout.patterns from the order table
// The patterns to count: those the song's orders name (the entries before
// the song length), when the file is shorter than the module with every
// pattern the table names and the size rule of untagged_header.h holds
// for the song's patterns alone; else layout.patterns.
int patterns_without_hidden(const ModuleImage& image, const ModuleLayout& layout);

}  // namespace vandrel

#endif  // VANDREL_MODULE_HIDDEN_PATTERNS_H_
