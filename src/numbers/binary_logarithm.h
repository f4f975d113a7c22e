// The base-2 logarithm and rounding to the nearest integer, the only
// functions of the maths library that pitches need. Computed here, the
// program needs no maths library at all (loading and binding it took
// 0.07 ms of every run, as long as retuning a typical module), and every
// build, the browser's included, works out the same digits.
#ifndef VANDREL_NUMBERS_BINARY_LOGARITHM_H_
#define VANDREL_NUMBERS_BINARY_LOGARITHM_H_

namespace vandrel {

// log2(x), within two units in the last place.
// REQUIRES: x > 0 and finite
double binary_logarithm(double x);

// The integer nearest to x, halves away from zero, as lround gives it.
// REQUIRES: |x| < 2^31
int nearest_integer(double x);

}  // namespace vandrel

#endif  // VANDREL_NUMBERS_BINARY_LOGARITHM_H_
