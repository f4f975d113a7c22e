// Channel remapping: in every row, output channel c receives the cell that
// source channel channel_map[c] held.
#ifndef VANDREL_TRANSFORMS_REMAP_CHANNELS_H_
#define VANDREL_TRANSFORMS_REMAP_CHANNELS_H_

#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"

namespace vandrel {

// REQUIRES: image_holds_grid(image, layout), channel.active, and every
//           channel_map entry below layout.channels lies in 0..channels-1
// Each row is saved whole before any of its cells is written, so the result
// is a gather from the unchanged row for every map, cycles included. Runs
// the chosen walk of transforms/kernels/transform_kernels.h.
void remap_channels(ModuleImage& image, const ModuleLayout& layout,
                    const ChannelConversion& channel);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_REMAP_CHANNELS_H_
