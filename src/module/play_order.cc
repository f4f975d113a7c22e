// The song's positions as the order table lists them.
#include "module/play_order.h"

#include <algorithm>

#include "module/module_header.h"
#include "module/order_table.h"

namespace vandrel {

std::vector<int> song_positions(const ModuleImage& header, const ModuleLayout& layout) {
  // The length is a byte and can say up to 255, so a larger one is cut to the order table's size
  // and the loop below stays inside the table.
  const std::size_t length = std::min<std::size_t>(
      header.byte(header_field_at(layout, song_length_at(layout.instruments))), kOrderTableLength);
  std::vector<int> positions;
  for (std::size_t i = 0; i < length; ++i) {
    positions.push_back(pattern_named_by(layout, header.byte(layout.order_table_offset + i)));
  }
  return positions;
}

}  // namespace vandrel
