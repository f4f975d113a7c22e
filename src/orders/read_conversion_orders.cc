// Validation of the two sections, SRCONV (period retuning) and CHCONV
// (channel remapping), in their fixed order; the first failure ends it.
#include "orders/read_conversion_orders.h"

namespace vandrel {
namespace {

constexpr std::string_view kRateSection = "SRCONV";
constexpr std::string_view kChannelSection = "CHCONV";

// A numbered key whose text is no number reads as this, outside every range.
constexpr std::int32_t kNumberedKeyFallback = -1;

bool in_range(std::int32_t value, std::int32_t lo, std::int32_t hi) {
  return value >= lo && value <= hi;
}

// Reads a required SRCONV limit; a text that is no number takes `fallback`.
bool read_setting(const OrdersListReader& reader, std::string_view key, std::int32_t fallback,
                  std::int32_t lo, std::int32_t hi, std::int32_t* value) {
  *value = reader.read_int(kRateSection, key, fallback);
  return in_range(*value, lo, hi);
}

// Both sections must hold keys and an `active` key, whatever its value.
bool read_active(const OrdersListReader& reader, std::string_view section, bool* active) {
  if (!reader.section_has_keys(section) || !reader.key_exists(section, "active")) return false;
  *active = reader.read_int(section, "active", 0) != 0;
  return true;
}

bool validate_rate_conversion(const OrdersListReader& reader, RateConversion* rate) {
  if (!read_active(reader, kRateSection, &rate->active)) return false;
  if (!rate->active) return true;
  // All three limits must be present before any of them is read.
  for (const std::string_view key : {"min_per", "max_per", "base_freq"}) {
    if (!reader.key_exists(kRateSection, key)) return false;
  }
  if (!read_setting(reader, "min_per", 54, 20, 108, &rate->min_per) ||
      !read_setting(reader, "max_per", 1814, 907, 4095, &rate->max_per) ||
      !read_setting(reader, "base_freq", 8363, 8000, 9000, &rate->base_freq)) {
    return false;
  }
  rate->sample_rate.fill(rate->base_freq);
  // Every sample number is read, whatever the module's instrument count.
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::string key = number_key(sample);
    if (!reader.key_exists(kRateSection, key)) continue;
    const std::int32_t value = reader.read_int(kRateSection, key, kNumberedKeyFallback);
    if (!in_range(value, 500, 50000)) return false;
    rate->sample_rate[static_cast<std::size_t>(sample - 1)] = value;
  }
  return true;
}

bool validate_channel_conversion(const OrdersListReader& reader, int channels,
                                 ChannelConversion* channel) {
  if (!read_active(reader, kChannelSection, &channel->active)) return false;
  if (!channel->active) return true;
  // Keys name output channels and values source channels, both from 1.
  for (int c = 0; c < channels; ++c) {
    channel->channel_map[static_cast<std::size_t>(c)] = c;
    const std::string key = number_key(c + 1);
    if (!reader.key_exists(kChannelSection, key)) continue;
    const std::int32_t value = reader.read_int(kChannelSection, key, kNumberedKeyFallback);
    if (!in_range(value, 1, channels)) return false;
    channel->channel_map[static_cast<std::size_t>(c)] = value - 1;
  }
  return true;
}

}  // namespace

std::string number_key(int number) { return std::to_string(number); }

ExitStatus validate_conversion_orders(const OrdersListReader& reader, int channels,
                                      ConversionOrders* orders) {
  if (!validate_rate_conversion(reader, &orders->rate_conversion) ||
      !validate_channel_conversion(reader, channels, &orders->channel_conversion)) {
    return ExitStatus::OrdersInvalid;
  }
  return ExitStatus::Success;
}

}  // namespace vandrel
