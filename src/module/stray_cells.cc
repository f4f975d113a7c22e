// Counting the cells of one stored pattern by their first byte.
#include "module/stray_cells.h"

namespace vandrel {

std::optional<int> stray_cells(const ModuleImage& image, std::size_t offset, SampleLimit limit) {
  if (!image.holds(offset, kFourChannelPatternBytes)) return std::nullopt;
  const auto bits = static_cast<std::uint8_t>(limit);
  int count = 0;
  for (std::size_t cell = 0; cell < kFourChannelPatternBytes; cell += 4) {
    if ((image.byte(offset + cell) & bits) != 0) ++count;
  }
  return count;
}

}  // namespace vandrel
