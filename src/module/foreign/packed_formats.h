// The packed-module formats that the players' unpackers recognise, in the
// order they try them, with the names their packers go by. A packed file
// can pass for a module of the family, so each refuses the files that
// pass its test (see foreign_format.h).
#ifndef VANDREL_MODULE_FOREIGN_PACKED_FORMATS_H_
#define VANDREL_MODULE_FOREIGN_PACKED_FORMATS_H_

#include <span>

#include "module/foreign/foreign_format.h"

namespace vandrel {

std::span<const Signature> packed_format_signatures();

}  // namespace vandrel

#endif  // VANDREL_MODULE_FOREIGN_PACKED_FORMATS_H_
