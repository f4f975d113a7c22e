// What loading a source does alike on every system: reading one that has
// no size (a pipe, FIFO, terminal, console or device) to its end, and the
// reasons of a load that finds no memory or falls short.
#ifndef VANDREL_CLI_OS_SOURCE_READING_H_
#define VANDREL_CLI_OS_SOURCE_READING_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "module/module_image.h"
#include "pipeline/outcome.h"

namespace vandrel {

// Reads into `buffer` until it is full or the source ends, and returns the
// count read; when a read fails, sets *failure to the reason (a
// SystemError naming the source).
using ReadInto = std::function<std::size_t(std::span<std::uint8_t> buffer, Outcome* failure)>;

// REQUIRES: *image is empty
// Reads the source `path` names through `read` to its end into a buffer
// that grows, up to kStreamLimit bytes (source_file.h), then keeps an image
// of exactly what was read in *image. Fails with the read's failure, or
// with SystemError when no buffer can be had or the source holds more.
Outcome read_stream_image(const std::string& path, const ReadInto& read,
                          std::optional<ModuleImage>* image);

// SystemError: no buffer of `size` bytes for `path`.
Outcome no_memory_for(const std::string& path, std::size_t size);

// SystemError: a file of `size` bytes gave `got`; `error_words` are the
// system's for the read that failed, or empty when it only ended early.
Outcome short_read(const std::string& path, std::size_t got, std::size_t size,
                   const std::string& error_words);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_SOURCE_READING_H_
