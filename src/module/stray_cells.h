// Cells of a stored 4-channel pattern whose first byte names a sample that
// no module of the layout has. Players count them to tell pattern data from
// other bytes (samples, above all) where a layout's rules leave it open.
#ifndef VANDREL_MODULE_STRAY_CELLS_H_
#define VANDREL_MODULE_STRAY_CELLS_H_

#include <cstddef>
#include <cstdint>
#include <optional>

#include "module/module_image.h"

namespace vandrel {

// The bytes of a 4-channel pattern: 64 rows of 4 four-byte cells.
inline constexpr std::size_t kFourChannelPatternBytes = 1024;

// The high bits of a cell's first byte that a sample number above the
// limit sets.
enum class SampleLimit : std::uint8_t {
  k15 = 0xF0,  // 15-instrument modules
  k31 = 0xE0,  // 31-instrument modules
};

// The cells of the pattern at `offset` that name a sample above `limit`;
// nothing when the image does not hold the whole pattern.
std::optional<int> stray_cells(const ModuleImage& image, std::size_t offset, SampleLimit limit);

}  // namespace vandrel

#endif  // VANDREL_MODULE_STRAY_CELLS_H_
