// The shift and its split, in integer steps wherever a module stores them.
#include "transforms/note_shift.h"

#include "numbers/binary_logarithm.h"

namespace vandrel {
namespace {

// Division rounding toward minus infinity, for negative shifts.
int floor_div(int value, int divisor) {
  const int quotient = value / divisor;
  // C++ division truncates toward zero, so a negative value with a remainder needs one less: -1 /
  // 8 gives 0, corrected to -1. This holds for positive divisors only.
  return value % divisor != 0 && value < 0 ? quotient - 1 : quotient;
}

double octaves_up(std::int32_t rate, std::int32_t base_freq) {
  return binary_logarithm(static_cast<double>(rate) / static_cast<double>(base_freq));
}

}  // namespace

int shift_eighths(std::int32_t rate, std::int32_t base_freq) {
  return nearest_integer(12.0 * kFinetuneSteps * octaves_up(rate, base_freq));
}

double shift_cents(std::int32_t rate, std::int32_t base_freq) {
  return 1200.0 * octaves_up(rate, base_freq);
}

NoteShift split_with_finetune(int finetune, int eighths) {
  const int total = finetune + eighths;
  // Adding half a semitone before flooring rounds to the nearest semitone, ties upward. With 8
  // steps the finetune left over stays in -4..3: a total of -5 gives semitone -1 and finetune 3.
  const int semitones = floor_div(total + kFinetuneSteps / 2, kFinetuneSteps);
  return {semitones, total - kFinetuneSteps * semitones};
}

int whole_semitones(int eighths) { return floor_div(eighths + kFinetuneSteps / 2, kFinetuneSteps); }

double residual_cents(std::int32_t rate, std::int32_t base_freq, int semitones, int finetune_before,
                      int finetune_after) {
  // Only the change in finetune counts as shift; the 100.0 keeps its fraction of a semitone from
  // truncating.
  const double played =
      100.0 * semitones + 100.0 * (finetune_after - finetune_before) / kFinetuneSteps;
  return played - shift_cents(rate, base_freq);
}

}  // namespace vandrel
