// The three summary lines printed after a module has been loaded, the
// format in words for the module's description, and what a run says about
// a module kept in a container.
#ifndef VANDREL_REPORT_MODULE_SUMMARY_H_
#define VANDREL_REPORT_MODULE_SUMMARY_H_

#include <cstddef>
#include <string>

#include "module/module_layout.h"

namespace vandrel {

// The channel count (with the tag for 31-instrument modules), the
// instrument count and the pattern count, one line each. The tag's bytes
// are given raw, whatever they are.
std::string module_summary(const ModuleLayout& layout);

// The tracker family (or the container), the channel count, the tag and
// what is particular about the layout: "Startrekker 8-channel (FLT8,
// patterns stored as pairs)", "Soundtracker 4-channel (no tag, 15
// instruments)", "ProTracker 3.6 (IFF) 4-channel (M.K., in the PTDT chunk
// from byte 110)".
std::string format_description(const ModuleLayout& layout);

// That the module in a ProTracker 3.6 IFF file, from byte `module_offset`,
// is converted where it lies and that the rest of the file is copied as it
// is.
std::string container_note(std::size_t module_offset);

}  // namespace vandrel

#endif  // VANDREL_REPORT_MODULE_SUMMARY_H_
