// Other module formats, packers and archives, told by their signatures, so
// that a file refused as a module of this family is named as what it is:
// users meet XM modules named .mod and packed modules more often than
// broken ones.
#ifndef VANDREL_MODULE_FOREIGN_FORMAT_H_
#define VANDREL_MODULE_FOREIGN_FORMAT_H_

#include <optional>
#include <string>
#include <string_view>

#include "module/module_image.h"

namespace vandrel {

struct ForeignFormat {
  std::string_view what;  // "an XM module (Extended Module)"
  std::string_view hint;  // what to do about it; may be empty
};

// The format whose signature the image carries, if any. Reads only bytes
// the image holds; any image may be given.
std::optional<ForeignFormat> foreign_format(const ModuleImage& image);

// Why the image is refused: what it looks like when a signature says so,
// else `reason` unchanged.
std::string refusal_text(const ModuleImage& image, std::string reason);

}  // namespace vandrel

#endif  // VANDREL_MODULE_FOREIGN_FORMAT_H_
