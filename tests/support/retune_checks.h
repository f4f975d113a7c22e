// What the retuning tests share: random limits and rates, and the
// comparison of two walks' reports and table fits field by field.
#ifndef VANDREL_TESTS_SUPPORT_RETUNE_CHECKS_H_
#define VANDREL_TESTS_SUPPORT_RETUNE_CHECKS_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <utility>

#include "orders/conversion_orders.h"
#include "transforms/periods_table_fit.h"
#include "transforms/retune_periods.h"

namespace vandrel {

// Limits and rates drawn at random; about a third of the samples keep their
// notes (rate equal to base_freq). Tame ones pair with periods 113..856:
// rates of half to twice base_freq give 56..1712, which the limits 54 and
// 1814 never change, so the walk ends without a clamp.
inline RateConversion random_rates(std::mt19937& random, bool tame) {
  RateConversion rate;
  rate.active = true;
  rate.min_per = tame ? 54 : std::uniform_int_distribution<std::int32_t>(20, 108)(random);
  rate.max_per = tame ? 1814 : std::uniform_int_distribution<std::int32_t>(907, 4095)(random);
  rate.base_freq = std::uniform_int_distribution<std::int32_t>(8000, 9000)(random);
  std::uniform_int_distribution<std::int32_t> sample_rate(tame ? rate.base_freq / 2 : 500,
                                                          tame ? rate.base_freq * 2 : 50000);
  std::uniform_int_distribution<int> roll(0, 2);
  for (std::int32_t& r : rate.sample_rate)
    r = roll(random) == 0 ? rate.base_freq : sample_rate(random);
  return rate;
}

// The rates of the samples named (sample number, rate), every other sample
// at base_freq, with the given limits and base.
inline RateConversion rates(std::initializer_list<std::pair<int, int>> sample_rates,
                            int min_per = 54, int max_per = 1814, int base_freq = 8363) {
  RateConversion rate;
  rate.active = true;
  rate.min_per = min_per;
  rate.max_per = max_per;
  rate.base_freq = base_freq;
  rate.sample_rate.fill(base_freq);
  for (const auto& [sample, value] : sample_rates)
    rate.sample_rate[static_cast<std::size_t>(sample - 1)] = value;
  return rate;
}

inline void expect_same_report(const RetuneReport& got, const RetuneReport& expected) {
  EXPECT_EQ(got.out_of_limits, expected.out_of_limits);
  for (std::size_t s = 0; s < expected.samples.size(); ++s) {
    const SampleRetuneCounts& g = got.samples[s];
    const SampleRetuneCounts& e = expected.samples[s];
    EXPECT_EQ(g.notes_retuned, e.notes_retuned) << "sample " << s;
    EXPECT_EQ(g.clamped_low, e.clamped_low) << "sample " << s;
    EXPECT_EQ(g.clamped_high, e.clamped_high) << "sample " << s;
    EXPECT_EQ(g.first_clamp_row, e.first_clamp_row) << "sample " << s;
    EXPECT_EQ(g.first_clamp_channel, e.first_clamp_channel) << "sample " << s;
    EXPECT_EQ(g.first_clamp_period, e.first_clamp_period) << "sample " << s;
    EXPECT_EQ(g.first_clamp_retuned, e.first_clamp_retuned) << "sample " << s;
  }
}

// The cents within rounding of the logarithm: `expected` may come from
// another way of working them out.
inline void expect_same_fit(const TableFit& got, const TableFit& expected) {
  for (std::size_t s = 0; s < expected.size(); ++s) {
    EXPECT_EQ(got[s].notes, expected[s].notes) << "sample " << s;
    EXPECT_EQ(got[s].off_table, expected[s].off_table) << "sample " << s;
    EXPECT_NEAR(got[s].worst_cents, expected[s].worst_cents, 1e-9) << "sample " << s;
  }
}

}  // namespace vandrel

#endif  // VANDREL_TESTS_SUPPORT_RETUNE_CHECKS_H_
