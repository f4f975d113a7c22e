// Two decimals without printf, checked against printf itself: the values
// where rounding is decided by the last bits of the binary value, the signs,
// and random values of every size a cent or semitone count can have.
#include "numbers/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace vandrel {
namespace {

std::string printf_text(double value, bool plus_sign) {
  char digits[64];
  std::snprintf(digits, sizeof digits, plus_sign ? "%+.2f" : "%.2f", value);
  return digits;
}

TEST(TwoDecimals, RoundsAsPrintfAtTheEdges) {
  // 0.125 is held exactly, a true tie that printf settles by its rounding mode, while 1.005 is
  // held slightly below its decimal and prints as 1.00. 1199.99999 carries through every digit to
  // 1200.00, and -0.001 keeps its sign as "-0.00".
  const double values[] = {0.0,
                           -0.0,
                           0.001,
                           -0.001,
                           0.004999,
                           0.005,
                           -0.005,
                           0.015,
                           0.125,
                           0.375,
                           0.625,
                           0.875,
                           -0.125,
                           1.005,
                           2.675,
                           1.115,
                           99.995,
                           99.994999,
                           0.995,
                           9.995,
                           1e-300,
                           5e-324,
                           -5e-324,
                           12.004,
                           -12.004,
                           28.7849,
                           1199.99999,
                           4.5035996273704955e13,
                           -4.5035996273704955e13,
                           1234.5,
                           0.5,
                           1.0,
                           100.0,
                           50.0,
                           -50.0,
                           std::nextafter(0.125, 0.0),
                           std::nextafter(0.125, 1.0),
                           std::nextafter(0.005, 0.0),
                           std::nextafter(0.005, 1.0)};
  for (const double value : values) {
    for (const bool plus_sign : {false, true}) {
      EXPECT_EQ(two_decimals(value, plus_sign), printf_text(value, plus_sign))
          << "value " << value << (plus_sign ? " with its sign" : "");
    }
  }
}

TEST(TwoDecimals, AgreesWithPrintfOnRandomValues) {
  // The fixed seed makes a failure repeat on the same library.
  std::mt19937_64 random(20261220);
  std::uniform_real_distribution<double> exponent(-12.0, 13.0);
  std::uniform_int_distribution<long long> hundredths(-1'000'000'000, 1'000'000'000);
  for (int i = 0; i < 200'000; ++i) {
    // Values of every magnitude, and values a hair from a half-hundredth.
    const double any = std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1);
    // 12 hundredths give 12.5 / 100 = 0.125. Most such quotients have no exact double, so the
    // stored value falls just above or below the half.
    const double near_half = (static_cast<double>(hundredths(random)) + 0.5) / 100;
    // The neighbour towards zero tests the other side of a half, where the last digit may change.
    for (const double value : {any, near_half, std::nextafter(near_half, 0.0)}) {
      // The sign of `any` alternates by twos and `plus_sign` comes round by threes, so six rounds
      // pair both signs with both settings.
      ASSERT_EQ(two_decimals(value, i % 3 == 0), printf_text(value, i % 3 == 0))
          << "value " << value;
    }
  }
}

}  // namespace
}  // namespace vandrel
