// Streamed sources on Windows: none so far. The Windows program reads every
// source whole and writes the output through its own safe replacement
// (windows/safe_write.cc).
#include "cli/os/source_stream.h"

#include "cli/os/source_file.h"

namespace vandrel {

Outcome SourceStream::open(const std::string& source_path, std::string, bool,
                           std::optional<ModuleImage>* image, std::unique_ptr<SourceStream>*) {
  return load_source_image(source_path, image);
}

}  // namespace vandrel
