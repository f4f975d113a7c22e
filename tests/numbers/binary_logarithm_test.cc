// The program's own log2 and rounding against the maths library's: close to
// the last bit everywhere, exact at powers of two, and giving the same
// notes and the same printed cents and semitones over the inputs that the
// orders list allows.
#include "numbers/binary_logarithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "numbers/decimal_text.h"
#include "module/period_table.h"

namespace vandrel {
namespace {

// How many representable doubles lie between a and b.
std::int64_t units_apart(double a, double b) {
  const auto ordered = [](double value) {
    const auto bits = std::bit_cast<std::int64_t>(value);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t difference = ordered(a) - ordered(b);
  return difference < 0 ? -difference : difference;
}

TEST(BinaryLogarithm, IsWithinTwoUnitsOfTheMathsLibrary) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> exponent(-60.0, 60.0);
  std::int64_t worst = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    const double x = std::exp2(exponent(random));
    worst = std::max(worst, units_apart(binary_logarithm(x), std::log2(x)));
    const double near_one = 1.0 + (x - std::floor(x)) * 1e-6 * (i % 2 ? 1 : -1);
    worst = std::max(worst, units_apart(binary_logarithm(near_one), std::log2(near_one)));
  }
  for (std::int32_t rate = 500; rate <= 50000; ++rate) {
    const double ratio = static_cast<double>(rate) / 8363;
    worst = std::max(worst, units_apart(binary_logarithm(ratio), std::log2(ratio)));
  }
  EXPECT_LE(worst, 2);
}

TEST(BinaryLogarithm, IsExactAtPowersOfTwo) {
  for (int power = -1074; power <= 1023; ++power) {
    ASSERT_EQ(binary_logarithm(std::ldexp(1.0, power)), power) << "2^" << power;
  }
}

TEST(BinaryLogarithm, GivesTheMathsLibrarysNotesAndDigits) {
  for (std::int32_t period = 1; period < 4096; ++period) {
    ASSERT_EQ(equal_tempered_note(period),
              kNoteC1 + static_cast<int>(std::lround(12.0 * std::log2(856.0 / period))))
        << "period " << period;
  }
  // The shift of every rate against a spread of base frequencies, in cents
  // and in semitones as the reports print them.
  for (std::int32_t base = 8000; base <= 9000; base += 37) {
    for (std::int32_t rate = 500; rate <= 50000; ++rate) {
      const double ratio = static_cast<double>(rate) / base;
      ASSERT_EQ(two_decimals(1200.0 * binary_logarithm(ratio)),
                two_decimals(1200.0 * std::log2(ratio)))
          << rate << " Hz against " << base;
      ASSERT_EQ(two_decimals(12.0 * binary_logarithm(ratio)), two_decimals(12.0 * std::log2(ratio)))
          << rate << " Hz against " << base;
    }
  }
  // The cents between a retuned period and its table note.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> period(1, 4095), rate(500, 50000), base(8000, 9000);
  for (int i = 0; i < 1'000'000; ++i) {
    const double ratio = static_cast<double>(period(random)) * base(random) /
                         (static_cast<double>(period(random)) * rate(random));
    ASSERT_EQ(two_decimals(1200.0 * binary_logarithm(ratio)),
              two_decimals(1200.0 * std::log2(ratio)))
        << "ratio " << ratio;
  }
}

// The definition itself as the oracle: some C libraries' lround (MinGW's)
// get the largest double below a half wrong.
TEST(NearestInteger, RoundsToTheNearestWithHalvesAwayFromZero) {
  const struct {
    double value;
    int nearest;
  } cases[] = {{0.0, 0},
               {-0.0, 0},
               {0.5, 1},
               {-0.5, -1},
               {1.5, 2},
               {-1.5, -2},
               {2.5, 3},
               {-2.5, -3},
               {0.49999999999999994, 0},
               {-0.49999999999999994, 0},
               {std::nextafter(2.5, 3.0), 3},
               {std::nextafter(2.5, 2.0), 2},
               {1e9 + 0.5, 1'000'000'001},
               {-1e9 - 0.5, -1'000'000'001},
               {2147483647.4, 2147483647},
               {-2147483647.4, -2147483647}};
  for (const auto& c : cases) EXPECT_EQ(nearest_integer(c.value), c.nearest) << c.value;
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  for (int i = 0; i < 100'000; ++i) {
    const double value = any(random);
    const int nearest = nearest_integer(value);
    const double distance = std::fabs(value - nearest);  // exact below 2^31
    ASSERT_TRUE(distance < 0.5 || (distance == 0.5 && std::fabs(nearest) > std::fabs(value)))
        << "value " << value << " gave " << nearest;
  }
}

}  // namespace
}  // namespace vandrel
