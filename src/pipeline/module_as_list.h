// Telling a module handed over as the orders list, so that the run refuses
// it in one line instead of a warning for each of its "lines".
#ifndef VANDREL_PIPELINE_MODULE_AS_LIST_H_
#define VANDREL_PIPELINE_MODULE_AS_LIST_H_

#include <cstddef>
#include <string_view>

namespace vandrel {

// How much of the text is looked at for control codes.
inline constexpr std::size_t kTextSample = 4096;

// True when `text` holds a format tag this converter knows at offset 1080,
// or when more than half of its first kTextSample bytes are control codes
// (bytes below 32 other than tab, line feed and carriage return, and 127),
// as a module's header and patterns are and no text is. Bytes above 127
// count as text: they may be UTF-8.
bool looks_like_module(std::string_view text);

}  // namespace vandrel

#endif  // VANDREL_PIPELINE_MODULE_AS_LIST_H_
