// Reading the source module whole into the run's image.
#ifndef VANDREL_CLI_OS_SOURCE_FILE_H_
#define VANDREL_CLI_OS_SOURCE_FILE_H_

#include <cstddef>
#include <optional>
#include <string>

#include "pipeline/outcome.h"
#include "module/module_image.h"

namespace vandrel {

// The most bytes read from a source without a size: far more than the
// largest module (its header, 256 patterns of 32 channels and 31 samples of
// 128 KiB make about 6 MiB), so that a runaway pipe ends the run.
inline constexpr std::size_t kStreamLimit = std::size_t{64} << 20;

// REQUIRES: *image is empty
// Opens `path` without waiting (a FIFO that no one writes reads as empty),
// allocates *image at the size of the regular file it names, reads the
// whole file and closes it; the file is open only within the call. Anything
// else (a pipe, FIFO, terminal or device, or a file that reports a size of
// 0, as those under /proc do) is read to its end instead, up to
// kStreamLimit bytes, and so is standard input, which "-" names. Fails with
// SourceOpenFailed when the file cannot be opened or is a directory, and
// with SystemError when it is a socket, no buffer of its size can be had,
// a read fails or falls short, a regular file read whole changed meanwhile
// (on POSIX systems: its size, times of change or identity differ after the
// read), or a stream holds more than kStreamLimit bytes; the reason names
// the file as given. On failure *image may be held, for the caller to
// release. On Windows the file is opened through CreateFileW by its wide
// name and sized by the file system; a pipe, console or device is read to
// its end.
Outcome load_source_image(const std::string& path, std::optional<ModuleImage>* image);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_SOURCE_FILE_H_
