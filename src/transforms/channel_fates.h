// What a channel map does to the source channels as a whole: which of them
// no output channel takes (dropped) and which several take (duplicated).
#ifndef VANDREL_TRANSFORMS_CHANNEL_FATES_H_
#define VANDREL_TRANSFORMS_CHANNEL_FATES_H_

#include <array>
#include <vector>

#include "module/pattern_grid.h"
#include "orders/conversion_orders.h"

namespace vandrel {

struct ChannelFates {
  // takers[s]: how many output channels take source channel s (from 0).
  std::array<int, kMaxChannels> takers{};
  std::vector<int> dropped;     // source channels no output takes, from 0, rising
  std::vector<int> duplicated;  // source channels several outputs take, from 0, rising
};

// REQUIRES: 1 <= channels <= kMaxChannels; the map's first `channels`
//           entries lie in 0..channels-1
ChannelFates channel_fates(const ChannelConversion& channel, int channels);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_CHANNEL_FATES_H_
