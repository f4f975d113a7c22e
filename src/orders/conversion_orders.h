// What the conversion orders list asks for, once validated: the settings of
// period retuning and of channel remapping.
#ifndef VANDREL_ORDERS_CONVERSION_ORDERS_H_
#define VANDREL_ORDERS_CONVERSION_ORDERS_H_

#include <array>
#include <cstdint>

namespace vandrel {

inline constexpr int kMaxSampleNumber = 31;

// The valid values of a setting, both ends included.
struct SettingRange {
  std::int32_t low;
  std::int32_t high;
  bool holds(std::int32_t value) const { return value >= low && value <= high; }
};

inline constexpr SettingRange kMinPerRange{20, 108};
inline constexpr SettingRange kMaxPerRange{907, 4095};
inline constexpr SettingRange kBaseFreqRange{8000, 9000};
inline constexpr SettingRange kSampleRateRange{500, 50000};

// What a required limit whose text is no number is taken as.
inline constexpr std::int32_t kDefaultMinPer = 54;
inline constexpr std::int32_t kDefaultMaxPer = 1814;
inline constexpr std::int32_t kDefaultBaseFreq = 8363;

// How retuning moves a note: `Periods` scales its period by the exact rule;
// `Notes` moves it by whole notes of the period table and puts the rest of
// the shift into its sample's finetune.
enum class RetuneMethod { Periods, Notes };

struct RateConversion {
  bool active = false;
  RetuneMethod method = RetuneMethod::Periods;
  // The fields below are set only when active, each within its range above.
  std::int32_t min_per = 0;
  std::int32_t max_per = 0;
  std::int32_t base_freq = 0;
  // sample_rate[s - 1] is the rate of sample number s (1..31), within
  // kSampleRateRange; base_freq for samples the list names no rate for.
  std::array<std::int32_t, kMaxSampleNumber> sample_rate{};

  // REQUIRES: 1 <= sample <= kMaxSampleNumber
  std::int32_t rate_of(int sample) const { return sample_rate[sample - 1]; }
};

struct ChannelConversion {
  bool active = false;
  // When active, entry c (below the module's channel count) is the source
  // channel, counted from 0, that output channel c receives.
  std::array<std::int32_t, 32> channel_map{};
};

struct ConversionOrders {
  RateConversion rate_conversion;
  ChannelConversion channel_conversion;
};

}  // namespace vandrel

#endif  // VANDREL_ORDERS_CONVERSION_ORDERS_H_
