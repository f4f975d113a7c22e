// Loading a source whole from a descriptor already open on it: what the
// stream opened and found not to be streamed is read from that descriptor,
// never opened twice.
#ifndef VANDREL_CLI_OS_POSIX_OPENED_SOURCE_H_
#define VANDREL_CLI_OS_POSIX_OPENED_SOURCE_H_

#include <optional>
#include <string>

#include "module/module_image.h"
#include "pipeline/outcome.h"

namespace vandrel {

// REQUIRES: *image is empty; `fd` is open on `path` as load_source_image
// opens it, nothing read yet
// Loads the file as load_source_image does once it has opened it, with the
// same reasons for each failure; `fd` stays open for the caller to close.
Outcome load_opened_source(int fd, const std::string& path, std::optional<ModuleImage>* image);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_OPENED_SOURCE_H_
