// Loading the source module whole into the run's image.
#ifndef VANDREL_DRIVER_SOURCE_LOADER_H_
#define VANDREL_DRIVER_SOURCE_LOADER_H_

#include <string>

#include "driver/exit_status.h"
#include "driver/run_resources.h"

namespace vandrel {

// REQUIRES: nothing in `resources` is held.
// Opens `path` into resources.source_file, allocates resources.image at the
// file's size, reads the file with one read and closes it. Returns Success,
// SourceOpenFailed (cannot open, or a directory) or SystemError (no usable
// size, no buffer, or a read that fell short). On failure, whatever is still
// held is left for release_resources.
ExitStatus load_source_image(const std::string& path, RunResources& resources);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_SOURCE_LOADER_H_
