// The song's own patterns against every pattern the order table names.
#include "module/hidden_patterns.h"

#include <algorithm>

#include "module/instrument_record.h"
#include "module/order_table.h"
#include "module/stray_cells.h"

namespace vandrel {
namespace {

// One more than the largest entry among the first song-length entries.
int song_patterns(const ModuleImage& image, const ModuleLayout& layout) {
  const std::size_t song_length =
      image.byte(header_field_at(layout, song_length_at(layout.instruments)));
  // The length byte can hold up to 255 while the table has 128 entries, so the clamp keeps the
  // range from running past the table into the bytes after it.
  const std::size_t played = std::min(song_length, kOrderTableLength);
  const auto orders = image.range(layout.order_table_offset, played);
  int largest = -1;
  for (const std::uint8_t entry : orders) largest = std::max<int>(largest, entry);
  return patterns_up_to(layout, largest);
}

}  // namespace

int patterns_without_hidden(const ModuleImage& image, const ModuleLayout& layout) {
  const int song = song_patterns(image, layout);
  if (song >= layout.patterns || image.size() == announced_module_size(image, layout)) {
    return layout.patterns;
  }
  const std::optional<int> stray = stray_cells(
      image, layout.pattern_data_offset + static_cast<std::size_t>(song) * kFourChannelPatternBytes,
      SampleLimit::k31);
  return stray && *stray <= kMaxStrayCellsOfAHiddenPattern ? layout.patterns : song;
}

}  // namespace vandrel
