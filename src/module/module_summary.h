// The three summary lines printed after a module has been loaded, and the
// format in words for the module's description.
#ifndef VANDREL_MODULE_MODULE_SUMMARY_H_
#define VANDREL_MODULE_MODULE_SUMMARY_H_

#include <string>

#include "module/module_layout.h"

namespace vandrel {

// The channel count (with the tag for 31-instrument modules), the
// instrument count and the pattern count, one line each. The tag's bytes
// are given raw, whatever they are.
std::string module_summary(const ModuleLayout& layout);

// The tracker family, the channel count, the tag and what is particular
// about the layout: "Startrekker 8-channel (FLT8, patterns stored as
// pairs)", "Soundtracker 4-channel (no tag, 15 instruments)".
std::string format_description(const ModuleLayout& layout);

}  // namespace vandrel

#endif  // VANDREL_MODULE_MODULE_SUMMARY_H_
