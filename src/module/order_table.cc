// The pattern count from the order table and the file's size.
#include "module/order_table.h"

#include <algorithm>

#include "module/instrument_record.h"

namespace vandrel {
namespace {

// True when the image is exactly as long as a module storing one pattern
// of the layout's channels for each number up to `entry`, to the byte.
// Players size the junk so in a layout of pattern pairs too, where those
// numbers name half as many patterns.
bool sized_for(const ModuleImage& image, ModuleLayout layout, int entry) {
  layout.patterns = entry + 1;
  return image.size() == announced_module_size(image, layout);
}

}  // namespace

OrderEntries read_order_entries(const ModuleImage& image, const ModuleLayout& layout) {
  OrderEntries entries;
  for (const std::uint8_t entry : image.range(layout.order_table_offset, kOrderTableLength)) {
    entries.largest = std::max<int>(entries.largest, entry);
    if (entry < kFirstJunkEntry)
      entries.largest_below_junk = std::max<int>(entries.largest_below_junk, entry);
  }
  return entries;
}

int deciding_order_entry(const ModuleImage& image, const ModuleLayout& layout) {
  const OrderEntries entries = read_order_entries(image, layout);
  if (entries.largest < kFirstJunkEntry || sized_for(image, layout, entries.largest)) {
    return entries.largest;
  }
  return entries.largest_below_junk;
}

int pattern_named_by(const ModuleLayout& layout, int entry) {
  return layout.pattern_pairs ? entry / 2 : entry;
}

int patterns_up_to(const ModuleLayout& layout, int entry) {
  return entry < 0 ? 0 : pattern_named_by(layout, entry) + 1;
}

}  // namespace vandrel
