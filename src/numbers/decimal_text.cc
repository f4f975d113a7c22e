// Two decimals of a double, rounded exactly: the value is an integer
// mantissa over a power of two, so its hundredths are an integer division
// whose remainder decides the rounding.
#include "numbers/decimal_text.h"

#include <cmath>
#include <cstdint>

#include "numbers/double_parts.h"

namespace vandrel {
namespace {

// round(|value| x 100), halves to even, for a finite |value| below 2^53 / 100.
std::uint64_t hundredths_of(double value) {
  const DoubleParts parts = parts_of(value);
  const std::uint64_t scaled = parts.mantissa * 100;  // below 2^60
  const int shift = -parts.exponent;                  // |value| x 100 = scaled / 2^shift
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
  const std::uint64_t hundredths = hundredths_of(value);
  const std::uint64_t fraction = hundredths % 100;
  text += std::to_string(hundredths / 100);
  text.push_back('.');
  text.push_back(static_cast<char>('0' + fraction / 10));
  text.push_back(static_cast<char>('0' + fraction % 10));
  return text;
}

}  // namespace vandrel
