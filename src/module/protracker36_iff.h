// The IFF file in which ProTracker 3.6 saves a module: "FORM", the size of
// what follows, "MODL", then chunks of a four-byte name and a big-endian
// size (VERS, INFO, perhaps CMNT, then PTDT), where the PTDT chunk's data is
// the module as earlier ProTracker versions save it, header, patterns and
// samples. The module is converted where it lies; the container's bytes
// are never touched.
#ifndef VANDREL_MODULE_PROTRACKER36_IFF_H_
#define VANDREL_MODULE_PROTRACKER36_IFF_H_

#include <cstddef>
#include <optional>

#include "module/module_image.h"

namespace vandrel {

// True when the image begins as such a file does: "FORM" at byte 0 and
// "MODL" at byte 8.
bool is_protracker36_iff(const ModuleImage& image);

// Where the module lies in the file.
struct ModuleChunk {
  std::size_t data_offset = 0;  // the module's first byte, after the chunk's header
  std::size_t end = 0;          // one past the chunk's last byte, as its size says
};

// REQUIRES: is_protracker36_iff(image)
// The PTDT chunk, found by walking the chunks from the first one, as the
// players walk them: the sizes of the chunks before it count their own
// eight header bytes, and the first chunk's also counts the "MODL" before
// it. Nothing when the walk reaches the end of the file, or a chunk whose
// size cannot hold its own header, first. Reads only the chunk headers.
std::optional<ModuleChunk> find_module_chunk(const ModuleImage& image);

}  // namespace vandrel

#endif  // VANDREL_MODULE_PROTRACKER36_IFF_H_
