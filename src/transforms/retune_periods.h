// Period retuning: notes played with a sample recorded at another rate than
// base_freq get their period scaled by base_freq / rate, rounded and clamped.
#ifndef VANDREL_TRANSFORMS_RETUNE_PERIODS_H_
#define VANDREL_TRANSFORMS_RETUNE_PERIODS_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"

namespace vandrel {

// REQUIRES: 1 <= period <= 4095, 500 <= rate <= 50000,
//           8000 <= base_freq <= 9000
// The retuned period before clamping, 0..73,710: base_freq * period / rate
// rounded to the nearest integer, an exact half rounded up, that is
// floor((2 * base_freq * period + rate) / (2 * rate)).
std::int32_t retuned_period(std::int32_t period, std::int32_t rate, std::int32_t base_freq);

// What the walk did to the notes of one sample number.
struct SampleRetuneCounts {
  std::uint32_t notes_retuned = 0;  // notes given a computed period, clamped ones included
  std::uint32_t clamped_low = 0;    // of those, raised to min_per
  std::uint32_t clamped_high = 0;   // of those, lowered to max_per
  // The first clamped note in storage order; meaningful when any was clamped.
  std::size_t first_clamp_row = 0;       // grid row: pattern * 64 + row
  int first_clamp_channel = 0;           // counted from 0, as stored in the source
  std::int32_t first_clamp_period = 0;   // the note's period before retuning
  std::int32_t first_clamp_retuned = 0;  // what retuning gave before clamping

  std::uint32_t clamped() const { return clamped_low + clamped_high; }
};

// The outcome of one walk over the grid.
struct RetuneReport {
  // True when a clamp changed a retuned period.
  bool out_of_limits = false;
  // Indexed by sample number; entry 0 and numbers without a rate stay zero.
  std::array<SampleRetuneCounts, kMaxSampleNumber + 1> samples{};
};

// REQUIRES: image_holds_grid(image, layout), rate.active
// Walks the grid row by row (in pattern pairs, each row's eight channels
// from its two halves), remembering per channel the last sample named, and
// retunes each note whose sample has a rate other than base_freq. Notes of
// sample numbers above 31, which have no rate, are left as they are. Fills *report from scratch.
// Runs the chosen walk of transforms/kernels/transform_kernels.h.
void retune_periods(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                    RetuneReport* report);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_RETUNE_PERIODS_H_
