// Writing the converted image to the output path without ever losing the
// file that was there before.
#ifndef VANDREL_DRIVER_OUTPUT_WRITER_H_
#define VANDREL_DRIVER_OUTPUT_WRITER_H_

#include <string>

#include "driver/console.h"
#include "driver/exit_status.h"
#include "module/module_image.h"

namespace vandrel {

// Prints "Writting output file ... " and writes the image's bytes to `path`.
// A regular file (or a path that does not exist yet) is replaced through a
// temporary file in the same directory, renamed over it only once complete:
// an existing file keeps its permission bits, a symbolic link keeps pointing
// at the file it names. Other targets (devices, FIFOs), and directories where
// no temporary file can be made, are written directly. Returns Success, or
// OutputCreateFailed when anything fails; the old file then stays as it was
// and no temporary file remains.
ExitStatus write_output_image(const std::string& path, const ModuleImage& image,
                              Console& console);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_OUTPUT_WRITER_H_
