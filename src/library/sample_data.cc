// vandrel::sample_data: where each instrument's sample data lies, the
// records' lengths laid end to end after the pattern data.
#include <algorithm>

#include "library/no_memory.h"
#include "library/status.h"
#include "module/instrument_record.h"
#include "module/pattern_grid.h"
#include "pipeline/conversion_run.h"

namespace vandrel {
namespace {

// Cuts the module into one span per instrument, in number order, by adding up the lengths in the
// instrument records. The image is a local copy used for the description and the records; the
// spans are cut from the caller's bytes, which outlast it.
SampleData sample_data_or_throw(std::span<const std::uint8_t> module) {
  SampleData result;
  ModuleImage image;
  if (!ModuleImage::copy_of(module, &image)) {
    result.status = Status::kNoMemory;
    return result;
  }
  ModuleDescription description;
  if (const Outcome outcome = describe_module(image, {}, &description); !outcome.ok()) {
    result.status = library_status(outcome.status);
    result.reason = outcome.reason;
    return result;
  }
  const ModuleLayout& layout = *description.layout;
  std::size_t at = grid_end(layout);
  for (int number = 1; number <= layout.instruments; ++number) {
    // Both ends are clamped to the file, so every instrument keeps its place in the list. In a
    // file of 1000 bytes, a sample of 300 at 900 gives bytes 900 to 999, and the next, at 1200, an
    // empty span.
    const std::size_t start = std::min(at, module.size());
    const std::size_t length = read_instrument_record(image, layout, number).length;
    const std::size_t end = std::min(at + length, module.size());
    result.samples.push_back(module.subspan(start, end - start));
    at += length;
  }
  return result;
}

}  // namespace

SampleData sample_data(std::span<const std::uint8_t> module) {
  return or_no_memory<sample_data_or_throw>(module);
}

}  // namespace vandrel
