// Streamed sources on Windows: none so far. The Windows program reads every
// source whole and writes the output through its own safe replacement
// (windows/safe_write.cc).
#include "cli/os/source_stream.h"

namespace vandrel {

Outcome SourceStream::open(const std::string&, std::string, bool, std::optional<ModuleImage>*,
                           std::unique_ptr<SourceStream>*) {
  return Outcome::success();
}

}  // namespace vandrel
