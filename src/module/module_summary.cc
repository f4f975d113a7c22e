// Summary lines; the tag bytes are printed raw, one character each.
#include "module/module_summary.h"

namespace vandrel {

void print_module_summary(const ModuleLayout& layout, std::ostream& out) {
  out << " - channels: " << layout.channels;
  if (layout.instruments == 31) {
    out << " (id \"";
    for (const std::uint8_t byte : layout.tag) out.put(static_cast<char>(byte));
    out << "\")";
  }
  out << "\n";
  out << " - instruments: " << layout.instruments << "\n";
  out << " - patterns: " << layout.patterns << "\n";
}

}  // namespace vandrel
