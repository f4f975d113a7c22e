// A double taken apart into an integer and a power of two, both exact,
// read from its bits (the maths library's frexp would be the one reason to
// load that library).
#ifndef VANDREL_NUMBERS_DOUBLE_PARTS_H_
#define VANDREL_NUMBERS_DOUBLE_PARTS_H_

#include <cstdint>
#include <cstring>

namespace vandrel {

// |x| = mantissa x 2^exponent, mantissa < 2^53.
struct DoubleParts {
  std::uint64_t mantissa;
  int exponent;
};

// REQUIRES: x is finite
inline DoubleParts parts_of(double x) {
  std::uint64_t bits = 0;  // the browser's C++ library has no std::bit_cast
  std::memcpy(&bits, &x, sizeof bits);
  const auto biased_exponent = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased_exponent == 0) return {fraction, -1074};  // zero and the subnormals
  return {fraction | std::uint64_t{1} << 52, biased_exponent - 1075};
}

}  // namespace vandrel

#endif  // VANDREL_NUMBERS_DOUBLE_PARTS_H_
