// Loading the source module whole into the run's image.
#ifndef VANDREL_DRIVER_SOURCE_LOADER_H_
#define VANDREL_DRIVER_SOURCE_LOADER_H_

#include <string>

#include "driver/outcome.h"
#include "driver/run_resources.h"

namespace vandrel {

// REQUIRES: nothing in `resources` is held.
// Opens `path` into resources.source_file (never waiting: a FIFO is refused
// at once), allocates resources.image at the size a seek to the end finds,
// reads the whole file and closes it. Fails with SourceOpenFailed when the
// file cannot be opened or is a directory, and with SystemError when it has
// no size (a pipe, FIFO, socket or terminal), no buffer of its size can be
// had, or the read falls short; the reason names the file as given. On
// failure whatever is still held is left for release_resources.
Outcome load_source_image(const std::string& path, RunResources& resources);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_SOURCE_LOADER_H_
