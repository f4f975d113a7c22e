// Summary lines; the tag bytes are printed raw, one character each.
#include "module/module_summary.h"

namespace vandrel {

std::string module_summary(const ModuleLayout& layout) {
  std::string text = " - channels: " + std::to_string(layout.channels);
  // The tag is shown only with 31 instruments. A 15-instrument header is shorter, so the bytes at
  // the tag's place are no tag there.
  if (layout.instruments == 31) {
    text += " (id \"";
    for (const std::uint8_t byte : layout.tag) text.push_back(static_cast<char>(byte));
    text += "\")";
  }
  text += "\n - instruments: " + std::to_string(layout.instruments);
  text += "\n - patterns: " + std::to_string(layout.patterns) + "\n";
  return text;
}

}  // namespace vandrel
