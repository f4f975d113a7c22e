// The order table read for the pattern count. The largest entry names the
// last stored pattern, whether or not the song plays it; but entries of 128
// and up, junk that some trackers leave beyond the song length, count only
// when the file's size says that the patterns they name are stored. In a
// layout of pattern pairs the order table names pattern k by the number 2k,
// and players still size the junk as one pattern for each number.
#ifndef VANDREL_MODULE_ORDER_TABLE_H_
#define VANDREL_MODULE_ORDER_TABLE_H_

#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

// Order entries from here on count only on the file's size.
inline constexpr int kFirstJunkEntry = 128;

struct OrderEntries {
  int largest = -1;             // of all 128 entries
  int largest_below_junk = -1;  // of those below 128; -1 when there is none
};

// REQUIRES: image_holds_header(image), layout.order_table_offset set
OrderEntries read_order_entries(const ModuleImage& image, const ModuleLayout& layout);

// REQUIRES: image_holds_header(image); every field of layout except
//           `patterns` set
// The entry that decides the pattern count: the largest, when it is below
// 128 or when the file's size is exactly that of the module storing a
// pattern of the layout's channels for each number up to it (in pattern
// pairs, twice the patterns it names); else the largest below 128. -1 when
// no entry decides.
int deciding_order_entry(const ModuleImage& image, const ModuleLayout& layout);

// The pattern an order entry names: the entry, or half of it in pattern
// pairs.
int pattern_named_by(const ModuleLayout& layout, int entry);

// The patterns stored when `entry` (-1..255) is the deciding entry: 0 for
// -1, else one more than the pattern it names.
int patterns_up_to(const ModuleLayout& layout, int entry);

}  // namespace vandrel

#endif  // VANDREL_MODULE_ORDER_TABLE_H_
