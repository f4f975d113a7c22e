// The names of the orders list's sections and keys, for everything that
// reads or writes a list.
#ifndef VANDREL_ORDERS_LIST_KEYS_H_
#define VANDREL_ORDERS_LIST_KEYS_H_

#include <string_view>

namespace vandrel {

// Sample-rate conversion: the retuning of periods.
inline constexpr std::string_view kRateSection = "SRCONV";
// Channel conversion: the remapping of channels.
inline constexpr std::string_view kChannelSection = "CHCONV";

inline constexpr std::string_view kActiveKey = "active";
inline constexpr std::string_view kMinPerKey = "min_per";
inline constexpr std::string_view kMaxPerKey = "max_per";
inline constexpr std::string_view kBaseFreqKey = "base_freq";

}  // namespace vandrel

#endif  // VANDREL_ORDERS_LIST_KEYS_H_
