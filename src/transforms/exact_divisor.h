// Exact integer division by a fixed divisor with one multiplication and one
// shift, so a walk over many notes pays for the division only once.
#ifndef VANDREL_TRANSFORMS_EXACT_DIVISOR_H_
#define VANDREL_TRANSFORMS_EXACT_DIVISOR_H_

#include <cassert>
#include <cstdint>

namespace vandrel {

// With m = ceil(2^44 / d), floor(n * m / 2^44) = floor(n / d) whenever
// n < 2^27 and 2^8 <= d < 2^17: n * m / 2^44 exceeds n / d by less than
// n / 2^44 < 2^-17 < 1 / d, too little to reach the next multiple of d. And
// m <= 2^36, so n * m < 2^63 fits 64 bits.
class ExactDivisor {
 public:
  static constexpr std::uint32_t kMaxNumerator = (1u << 27) - 1;
  static constexpr std::uint32_t kMinDivisor = 1u << 8;
  static constexpr std::uint32_t kMaxDivisor = (1u << 17) - 1;

  // REQUIRES: kMinDivisor <= divisor <= kMaxDivisor
  explicit ExactDivisor(std::uint32_t divisor)
      : magic_(((std::uint64_t{1} << kShift) + divisor - 1) / divisor) {
    assert(divisor >= kMinDivisor && divisor <= kMaxDivisor);
  }

  // REQUIRES: numerator <= kMaxNumerator
  std::uint32_t divide(std::uint32_t numerator) const {
    assert(numerator <= kMaxNumerator);
    return static_cast<std::uint32_t>((numerator * magic_) >> kShift);
  }

 private:
  static constexpr int kShift = 44;
  std::uint64_t magic_;
};

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_EXACT_DIVISOR_H_
