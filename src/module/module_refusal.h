// Why a file must not be converted, in the words a user reads: no module
// header at all, the signature of a neighbouring format (see
// foreign_format.h), a header that no module of its kind has, an order table
// that a layout of pattern pairs cannot have, patterns the file (or the
// chunk that holds the module) does not hold, or, without a tag, pattern
// data that no 15-instrument module has.
#ifndef VANDREL_MODULE_MODULE_REFUSAL_H_
#define VANDREL_MODULE_MODULE_REFUSAL_H_

#include <optional>
#include <string>

#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

// REQUIRES: !image_holds_header(image)
// Why the file has no module header to detect a layout from.
std::string missing_header_reason(const ModuleImage& image);

// REQUIRES: image_holds_header(image), layout == detect_layout(image), and
//           the image holds the whole file: the neighbours' tests read
//           past the header (pattern, track and cell data), and a file cut
//           short could pass for a module by failing them
// The reason, or nothing when the module can be converted. The reason does
// not name foreign formats; see refusal_text in foreign_format.h.
std::optional<std::string> refusal_reason(const ModuleImage& image, const ModuleLayout& layout);

}  // namespace vandrel

#endif  // VANDREL_MODULE_MODULE_REFUSAL_H_
