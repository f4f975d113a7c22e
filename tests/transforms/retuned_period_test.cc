// The retuning rule: worked examples, exact halves, the extremes, and, for
// every period at several rates and for random triples, a check of the
// result against the definition of the rounding.
#include <gtest/gtest.h>

#include <random>

#include "transforms/retune_periods.h"

namespace vandrel {
namespace {

// Whether q is base * P / rate rounded to the nearest integer, an exact
// half rounded up: q - 1/2 <= base * P / rate < q + 1/2, that is
// rate * (2q - 1) <= 2 * base * P < rate * (2q + 1). Products alone, in 64
// bits: the check shares no step with the division it checks.
testing::AssertionResult rounds_to(std::int64_t q, std::int64_t period, std::int64_t rate,
                                   std::int64_t base) {
  const std::int64_t twice = 2 * base * period;
  if (rate * (2 * q - 1) <= twice && twice < rate * (2 * q + 1)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << q << " is not " << base << " * " << period << " / " << rate << " rounded";
}

TEST(RetunedPeriod, WorkedExamples) {
  struct Case {
    int period, rate, base, expected;
  };
  const Case cases[] = {
      {428, 16726, 8363, 214},                            // twice the base rate: one octave up
      {428, 22050, 8363, 162},                            // 162.33
      {427, 7808, 8000, 438},                             // exactly 437.5: halves round up
      {301, 16000, 8000, 151},                            // exactly 150.5
      {1000, 4000, 8363, 2091},                           // 2090.75
      {113, 44100, 8363, 21},                             // 21.43
      {4095, 500, 9000, 73710},                           // the largest result
      {1, 50000, 8000, 0},                                // the smallest
      {428, 8363, 8363, 428},   {856, 4181, 8363, 1712},  // 1712.2: half the rate, one octave down
  };
  for (const Case& c : cases) {
    EXPECT_EQ(retuned_period(c.period, c.rate, c.base), c.expected)
        << c.period << " at " << c.rate << " / " << c.base;
  }
}

TEST(RetunedPeriod, MatchesTheRuleForEveryPeriodAtSeveralRates) {
  const int rates[] = {500, 501, 4000, 7808, 8363, 11025, 16726, 22050, 44100, 49999, 50000};
  const int bases[] = {8000, 8363, 9000};
  for (const int base : bases) {
    for (const int rate : rates) {
      for (int period = 1; period <= 4095; ++period) {
        ASSERT_TRUE(rounds_to(retuned_period(period, rate, base), period, rate, base));
      }
    }
  }
}

TEST(RetunedPeriod, MatchesTheRuleForRandomTriples) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> period(1, 4095), rate(500, 50000), base(8000, 9000);
  for (int i = 0; i < 2'000'000; ++i) {
    const int p = period(random), r = rate(random), b = base(random);
    ASSERT_TRUE(rounds_to(retuned_period(p, r, b), p, r, b));
  }
}

TEST(RetunedPeriod, MatchesTheRuleAtEveryExactHalf) {
  // Halves arise where 2 * base * P is an odd multiple of the rate; with
  // rate 2 * base * P / k for odd k the quotient is k / 2.
  int halves = 0;
  for (int base = 8000; base <= 9000; base += 125) {
    for (int period = 1; period <= 4095; ++period) {
      const std::int64_t numerator = 2 * std::int64_t{base} * period;
      for (std::int64_t k = 1; k <= 301; k += 2) {
        if (numerator % k != 0) continue;
        const std::int64_t rate = numerator / k;
        if (rate < 500 || rate > 50000) continue;
        ++halves;
        ASSERT_EQ(retuned_period(period, static_cast<int>(rate), base), (k + 1) / 2);
      }
    }
  }
  EXPECT_GT(halves, 1000);
}

}  // namespace
}  // namespace vandrel
