// The notes method's shift and split against independent computations: the
// shift for every rate and base_freq a list may hold, found from the pitch
// thresholds between eighths of a semitone, and the split for every
// finetune and shift, found by search.
#include "transforms/note_shift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vandrel {
namespace {

constexpr int kLowestShift = -402;  // below 96 * log2(500 / 9000) = -400.3
constexpr int kHighestShift = 255;  // above 96 * log2(50000 / 8000) = 253.8

// e is the shift when base * 2^((e - 1/2) / 96) < rate < base * 2^((e + 1/2) / 96);
// no rate equals a threshold, which is irrational. Every base's thresholds
// are made once in long double and merged with the rising rates. Also
// checks how close any rate comes to a threshold, in eighths: the margin
// that lets every floating-point evaluation round alike.
TEST(ShiftEighths, EveryRateAndBaseFreqAgainstThePitchThresholds) {
  long double closest = 1;
  long long compared = 0;
  for (int base = 8000; base <= 9000; ++base) {
    std::vector<long double>
        thresholds;  // thresholds[i]: between shifts kLowestShift + i and + i + 1
    for (int e = kLowestShift; e < kHighestShift; ++e) {
      thresholds.push_back(base * std::exp2l((e + 0.5L) / 96));
    }
    std::size_t above = 0;  // the first threshold above the rate
    for (int rate = 500; rate <= 50000; ++rate) {
      while (thresholds[above] < rate) ++above;
      const int expected = kLowestShift + static_cast<int>(above);
      const int got = shift_eighths(rate, base);
      if (got != expected) {
        ADD_FAILURE() << "rate " << rate << " base " << base << ": " << got << ", not " << expected;
        return;
      }
      const long double to_upper = (thresholds[above] - rate) / rate;
      const long double to_lower = above == 0 ? 1 : (rate - thresholds[above - 1]) / rate;
      closest = std::min(closest, std::min(to_upper, to_lower));
      ++compared;
    }
  }
  EXPECT_EQ(compared, 49501LL * 1001);
  // A relative distance d is 96 * log2(1 + d), about 138.5 * d, eighths.
  const long double margin = 96 * std::log2l(1 + closest);
  EXPECT_GT(margin, 1e-9L) << "closest approach to halfway: " << static_cast<double>(margin);
}

TEST(ShiftEighths, KnownShifts) {
  EXPECT_EQ(shift_eighths(16726, 8363), 96);   // one octave up
  EXPECT_EQ(shift_eighths(4181, 8363), -96);   // 4181 is a hair under half: -96.03
  EXPECT_EQ(shift_eighths(22050, 8363), 134);  // 134.27
  EXPECT_EQ(shift_eighths(11025, 8363), 38);   // 38.27
  EXPECT_EQ(shift_eighths(16000, 8363), 90);   // 89.83
  EXPECT_EQ(shift_eighths(8363, 8363), 0);
  EXPECT_EQ(shift_eighths(500, 9000), -400);
  EXPECT_EQ(shift_eighths(50000, 8000), 254);
}

// The split by search: the one whole number k with t - 8k in -4..3.
NoteShift searched_split(int finetune, int eighths) {
  const int total = finetune + eighths;
  for (int k = -100; k <= 100; ++k) {
    const int rest = total - 8 * k;
    if (rest >= -4 && rest <= 3) return {k, rest};
  }
  ADD_FAILURE() << "no split for " << total;
  return {};
}

// The nearest whole number by search, halves upward.
int searched_semitones(int eighths) {
  int best = -100;
  for (int k = -100; k <= 100; ++k) {
    if (std::abs(eighths - 8 * k) <= std::abs(eighths - 8 * best)) best = k;
  }
  return best;
}

TEST(SplitWithFinetune, EveryFinetuneAndShift) {
  for (int finetune = kLowestFinetune; finetune <= kHighestFinetune; ++finetune) {
    for (int eighths = kLowestShift; eighths <= kHighestShift; ++eighths) {
      const NoteShift got = split_with_finetune(finetune, eighths);
      const NoteShift expected = searched_split(finetune, eighths);
      ASSERT_EQ(got.semitones, expected.semitones) << finetune << " + " << eighths;
      ASSERT_EQ(got.finetune, expected.finetune) << finetune << " + " << eighths;
    }
  }
  // The examples of the rule: a finetune of 0 and a shift of -2 stay; -5 is
  // one semitone down and +3.
  EXPECT_EQ(split_with_finetune(0, -2).semitones, 0);
  EXPECT_EQ(split_with_finetune(0, -5).semitones, -1);
  EXPECT_EQ(split_with_finetune(0, -5).finetune, 3);
  EXPECT_EQ(split_with_finetune(7, 0).semitones, 1);
  EXPECT_EQ(split_with_finetune(7, 0).finetune, -1);
}

TEST(WholeSemitones, NearestWithHalvesUpward) {
  for (int eighths = kLowestShift; eighths <= kHighestShift; ++eighths) {
    ASSERT_EQ(whole_semitones(eighths), searched_semitones(eighths)) << eighths;
  }
  EXPECT_EQ(whole_semitones(4), 1);
  EXPECT_EQ(whole_semitones(-4), 0);
  EXPECT_EQ(whole_semitones(-5), -1);
}

// With the finetune set, what is left is the rounding to eighths: at most
// 1/16 semitone; without it, at most half a semitone and that rounding.
TEST(ResidualCents, BoundedByTheStepsLeft) {
  for (int rate = 500; rate <= 50000; rate += 7) {
    const int eighths = shift_eighths(rate, 8363);
    const NoteShift split = split_with_finetune(-3, eighths);
    EXPECT_LE(std::fabs(residual_cents(rate, 8363, split.semitones, -3, split.finetune)), 6.25)
        << rate;
    EXPECT_LE(std::fabs(residual_cents(rate, 8363, whole_semitones(eighths), 0, 0)), 56.25) << rate;
  }
  EXPECT_NEAR(residual_cents(22050, 8363, 17, 0, -2), 1675.0 - 1678.42, 0.01);
  EXPECT_NEAR(shift_cents(16726, 8363), 1200.0, 1e-9);
}

}  // namespace
}  // namespace vandrel
