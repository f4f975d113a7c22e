// The three summary lines printed after a module has been loaded.
#ifndef VANDREL_MODULE_MODULE_SUMMARY_H_
#define VANDREL_MODULE_MODULE_SUMMARY_H_

#include <ostream>

#include "module/module_layout.h"

namespace vandrel {

// Prints the channel count (with the tag for 31-instrument modules), the
// instrument count and the pattern count, one line each.
void print_module_summary(const ModuleLayout& layout, std::ostream& out);

}  // namespace vandrel

#endif  // VANDREL_MODULE_MODULE_SUMMARY_H_
