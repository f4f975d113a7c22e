// What the conversion orders list asks for, once validated: the settings of
// period retuning and of channel remapping.
#ifndef VANDREL_ORDERS_CONVERSION_ORDERS_H_
#define VANDREL_ORDERS_CONVERSION_ORDERS_H_

#include <array>
#include <cstdint>

namespace vandrel {

// The highest sample number and channel that the list names, both from 1.
inline constexpr int kMaxSampleNumber = 31;
inline constexpr int kMaxChannelNumber = 32;

// How retuning moves a note: `Periods` scales its period by the exact rule;
// `Notes` moves it by whole notes of the period table and puts the rest of
// the shift into its sample's finetune.
enum class RetuneMethod { Periods, Notes };

// Which sample a note that names none is retuned by: `Storage` takes the
// last one named before it in storage order, `Song` the one the song plays
// it with (module/play_order.h) where that is one sample.
enum class SampleOrder { Storage, Song };

struct RateConversion {
  bool active = false;
  RetuneMethod method = RetuneMethod::Periods;
  SampleOrder sample_order = SampleOrder::Storage;
  // The fields below are set only when active, each within its key's range
  // (orders/orders_schema.h).
  std::int32_t min_per = 0;
  std::int32_t max_per = 0;
  std::int32_t base_freq = 0;
  // sample_rate[s - 1] is the rate of sample number s (1..31), within
  // its key's range; base_freq for samples the list names no rate for.
  std::array<std::int32_t, kMaxSampleNumber> sample_rate{};

  // REQUIRES: 1 <= sample <= kMaxSampleNumber
  std::int32_t rate_of(int sample) const { return sample_rate[sample - 1]; }
};

struct ChannelConversion {
  bool active = false;
  // When active, entry c (below the module's channel count) is the source
  // channel, counted from 0, that output channel c receives.
  std::array<std::int32_t, kMaxChannelNumber> channel_map{};
};

struct ConversionOrders {
  RateConversion rate_conversion;
  ChannelConversion channel_conversion;
};

}  // namespace vandrel

#endif  // VANDREL_ORDERS_CONVERSION_ORDERS_H_
