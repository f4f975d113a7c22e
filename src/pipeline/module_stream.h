// A module read in parts instead of whole: a run loads its head (the header
// and a little more), reads the pattern grid a block at a time and hands
// the converted parts on in order, while everything after the grid goes from
// the source to the output without passing through the run.
#ifndef VANDREL_PIPELINE_MODULE_STREAM_H_
#define VANDREL_PIPELINE_MODULE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "pipeline/outcome.h"

namespace vandrel {

// The head a streamed run loads first: a page, which holds the header and
// what the checks of other formats read past it in nearly every file. A
// check that asks about bytes past it makes the run read the module whole
// (ModuleImage::holds).
inline constexpr std::size_t kStreamHeadBytes = 4096;

class ModuleStream {
 public:
  virtual ~ModuleStream() = default;

  // The module's size when its source was opened.
  virtual std::size_t size() const = 0;

  // REQUIRES: offset + bytes.size() <= size()
  // Fills `bytes` from `offset` of the module. Fails with SystemError when
  // the source changed since it was opened (its size, its identity or its
  // change time) or cannot be read; the reason names it.
  virtual Outcome read(std::size_t offset, std::span<std::uint8_t> bytes) = 0;

  // Hands `bytes` to the output, after those handed on before. A failure
  // to open or write the output is kept for the caller of the run, which
  // reports it where a run that writes at its end would; this fails, with
  // SystemError, only when the run cannot go on (no memory for an output
  // that must get the whole module at once).
  virtual Outcome write(std::span<const std::uint8_t> bytes) = 0;

  // REQUIRES: offset <= size()
  // Hands the module's bytes from `offset` to its end to the output as they
  // are, then checks that the source has not changed since it was opened;
  // fails as read does. A failure of the output is kept as for write.
  virtual Outcome pass_rest(std::size_t offset) = 0;
};

}  // namespace vandrel

#endif  // VANDREL_PIPELINE_MODULE_STREAM_H_
