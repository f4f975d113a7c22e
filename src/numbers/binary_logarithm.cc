// log2 through the natural logarithm of a number near 1: with x = m x 2^e
// and m within a factor of sqrt(2) of 1, f = m - 1 (exact) and
// s = f / (2 + f), |s| < 0.172, ln m = f - (f^2/2 - s (f^2/2 + R)) where
// R = 2 s^2 / 3 + 2 s^4 / 5 + ..., the odd series of atanh less its first
// term, whose terms fall by a factor of 34 each. Keeping f whole and only
// the small corrections in the series holds the error near one unit.
#include "numbers/binary_logarithm.h"

#include <bit>

#include "numbers/double_parts.h"

namespace vandrel {
namespace {

constexpr double kSqrtTwo = 1.41421356237309504880;
constexpr double kOneOverLn2 = 1.44269504088896340736;
// 2 s^22 / 23 is below 2^-60: the terms past it are lost in rounding.
constexpr int kLastOddPower = 23;

}  // namespace

double binary_logarithm(double x) {
  DoubleParts parts = parts_of(x);
  const int unset_high_bits = std::countl_zero(parts.mantissa) - 11;  // of a subnormal
  parts.mantissa <<= unset_high_bits;
  int exponent = parts.exponent - unset_high_bits + 52;
  double m = static_cast<double>(parts.mantissa) * 0x1p-52;  // x = m x 2^exponent, 1 <= m < 2
  if (m > kSqrtTwo) {
    m *= 0.5;
    ++exponent;
  }
  const double f = m - 1;
  const double s = f / (2 + f);
  const double s2 = s * s;
  double series = 0;  // 2/3 + 2 s^2 / 5 + ..., summed from its smallest term
  for (int power = kLastOddPower; power >= 3; power -= 2) series = series * s2 + 2.0 / power;
  const double r = s2 * series;
  const double half_f2 = 0.5 * f * f;
  const double ln_m = f - (half_f2 - s * (half_f2 + r));
  return exponent + ln_m * kOneOverLn2;
}

int nearest_integer(double x) {
  const int whole = static_cast<int>(x);  // toward zero
  const double rest = x - whole;          // exact
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
  return whole;
}

}  // namespace vandrel
