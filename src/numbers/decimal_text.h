// Numbers with two decimals, as the warnings and reports print cents and
// semitones: rounded as printf's "%.2f" rounds (to the nearest hundredth of
// the exact binary value, halves to even), without printf's machinery,
// which would be most of the browser page's code.
#ifndef VANDREL_NUMBERS_DECIMAL_TEXT_H_
#define VANDREL_NUMBERS_DECIMAL_TEXT_H_

#include <string>

namespace vandrel {

// `value` with two decimals, "-" before a negative value (and before -0)
// and, when `plus_sign`, "+" before any other: "%.2f" or "%+.2f".
// REQUIRES: `value` is finite and |value| < 2^53 / 100.
std::string two_decimals(double value, bool plus_sign = false);

}  // namespace vandrel

#endif  // VANDREL_NUMBERS_DECIMAL_TEXT_H_
