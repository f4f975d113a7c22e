// Two decimals of a double, rounded exactly: the value is an integer
// mantissa over a power of two, so its hundredths are an integer division
// whose remainder decides the rounding.
#include "module/decimal_text.h"

#include <cmath>
#include <cstdint>

namespace vandrel {
namespace {

constexpr int kMantissaBits = 53;

// round(|value| x 100), halves to even, for a finite |value| below 2^53 / 100.
std::uint64_t hundredths_of(double magnitude) {
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);  // in [0.5, 1), or 0
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
  const std::uint64_t scaled = mantissa * 100;  // below 2^60
  const int shift = kMantissaBits - exponent;   // magnitude x 100 = scaled / 2^shift
  if (shift <= 0) return scaled << -shift;
  if (shift > 60) return 0;  // below a half
  const std::uint64_t quotient = scaled >> shift;
  const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
  return quotient + (up ? 1 : 0);
}

}  // namespace

std::string two_decimals(double value, bool plus_sign) {
  std::string text = std::signbit(value) ? "-" : plus_sign ? "+" : "";
  const std::uint64_t hundredths = hundredths_of(std::fabs(value));
  const std::uint64_t fraction = hundredths % 100;
  text += std::to_string(hundredths / 100);
  text.push_back('.');
  text.push_back(static_cast<char>('0' + fraction / 10));
  text.push_back(static_cast<char>('0' + fraction % 10));
  return text;
}

}  // namespace vandrel
