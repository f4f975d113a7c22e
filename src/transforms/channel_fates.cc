// Counting the output channels that take each source channel.
#include "transforms/channel_fates.h"

namespace vandrel {

// Tallies how many outputs name each source, then reads the tallies in rising source order, which
// leaves both lists sorted.
ChannelFates channel_fates(const ChannelConversion& channel, int channels) {
  ChannelFates fates;
  for (int output = 0; output < channels; ++output) {
    ++fates.takers[static_cast<std::size_t>(channel.channel_map[static_cast<std::size_t>(output)])];
  }
  for (int source = 0; source < channels; ++source) {
    const int count = fates.takers[static_cast<std::size_t>(source)];
    // With the map 0, 0, 2, source 1 is dropped and 0 duplicated.
    if (count == 0) fates.dropped.push_back(source);
    if (count > 1) fates.duplicated.push_back(source);
  }
  return fates;
}

}  // namespace vandrel
