// The remapping step through the walk chosen for this processor.
#include "transforms/remap_channels.h"

#include "transforms/kernels/transform_kernels.h"

namespace vandrel {

void remap_channels(ModuleImage& image, const ModuleLayout& layout,
                    const ChannelConversion& channel) {
  chosen_kernels().remap(image, layout, channel);
}

}  // namespace vandrel
