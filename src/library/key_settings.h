// Where each key of the orders table (orders/orders_schema.h) lives in the
// public OrdersSettings, for the calls that read and write them.
#ifndef VANDREL_LIBRARY_KEY_SETTINGS_H_
#define VANDREL_LIBRARY_KEY_SETTINGS_H_

#include <cassert>
#include <span>
#include <string>
#include <type_traits>

#include "orders/orders_schema.h"
#include "vandrel/vandrel.h"

namespace vandrel {

static_assert(std::tuple_size_v<decltype(OrdersSettings::sample_rate)> == kMaxSampleNumber);
static_assert(std::tuple_size_v<decltype(OrdersSettings::source_channel)> == kMaxChannelNumber);

// REQUIRES: `key` is a row of kOrdersKeys
// The settings of `key` in `settings` (an OrdersSettings, const or not):
// one for a named key, those of keys 1..key.keys in turn for a numbered one.
template <typename Settings>
auto key_settings(Settings& settings, const OrdersKey& key) {
  using Span = std::span<std::remove_reference_t<decltype((settings.min_per))>>;
  if (&key == &kRetuneActive) return Span(&settings.retune_active, 1);
  if (&key == &kMinPer) return Span(&settings.min_per, 1);
  if (&key == &kMaxPer) return Span(&settings.max_per, 1);
  if (&key == &kBaseFreq) return Span(&settings.base_freq, 1);
  if (&key == &kSampleRates) return Span(settings.sample_rate);
  if (&key == &kMethod) return Span(&settings.method, 1);
  if (&key == &kSampleOrder) return Span(&settings.sample_order, 1);
  if (&key == &kRemapActive) return Span(&settings.remap_active, 1);
  assert(&key == &kSourceChannels);
  return Span(settings.source_channel);
}

// REQUIRES: i < key_settings(settings, key).size()
// The name of the key whose setting is key_settings(settings, key)[i].
inline std::string key_name(const OrdersKey& key, std::size_t i) {
  return key.name.empty() ? number_key(static_cast<int>(i) + 1) : std::string(key.name);
}

}  // namespace vandrel

#endif  // VANDREL_LIBRARY_KEY_SETTINGS_H_
