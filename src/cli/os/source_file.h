// Reading the source module whole into the run's image.
#ifndef VANDREL_CLI_OS_SOURCE_FILE_H_
#define VANDREL_CLI_OS_SOURCE_FILE_H_

#include <optional>
#include <string>

#include "pipeline/outcome.h"
#include "module/module_image.h"

namespace vandrel {

// REQUIRES: *image is empty
// Opens `path` (never waiting: a FIFO is refused at once), allocates *image
// at the size a seek to the end finds, reads the whole file and closes it;
// the file is open only within the call. Fails with SourceOpenFailed when the
// file cannot be opened or is a directory, and with SystemError when it has
// no size (a pipe, FIFO, socket or terminal), no buffer of its size can be
// had, or the read falls short; the reason names the file as given. On
// failure *image may be held, for the caller to release.
Outcome load_source_image(const std::string& path, std::optional<ModuleImage>* image);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_SOURCE_FILE_H_
