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
#include "transforms/exact_divisor.h"

namespace vandrel {

// One sample's retuning: period P becomes round(base_freq * P / rate), an
// exact half rounded up, that is floor((2 * base_freq * P + rate) / (2 * rate)).
class PeriodRetuner {
 public:
  // REQUIRES: 500 <= rate <= 50000, 8000 <= base_freq <= 9000
  PeriodRetuner(std::int32_t rate, std::int32_t base_freq)
      : rate_(static_cast<std::uint32_t>(rate)),
        twice_base_(2 * static_cast<std::uint32_t>(base_freq)),
        divisor_(2 * static_cast<std::uint32_t>(rate)) {}

  // REQUIRES: 0 <= period <= 4095
  // At most 2 * 9000 * 4095 + 50000 = 73,760,000 < 2^27 is divided by
  // 1,000..100,000, within what ExactDivisor serves exactly.
  std::int32_t retune(std::int32_t period) const {
    return static_cast<std::int32_t>(
        divisor_.divide(twice_base_ * static_cast<std::uint32_t>(period) + rate_));
  }

 private:
  std::uint32_t rate_;
  std::uint32_t twice_base_;
  ExactDivisor divisor_;
};

// REQUIRES: 1 <= period <= 4095, 500 <= rate <= 50000,
//           8000 <= base_freq <= 9000
// The retuned period before clamping, 0..73,710.
std::int32_t retuned_period(std::int32_t period, std::int32_t rate, std::int32_t base_freq);

// What the walk did to the notes of one sample number.
struct SampleRetuneCounts {
  std::uint32_t notes_retuned = 0;  // notes given a computed period, clamped ones included
  std::uint32_t clamped_low = 0;    // of those, raised to min_per
  std::uint32_t clamped_high = 0;   // of those, lowered to max_per
  // The first clamped note in storage order; meaningful when any was clamped.
  std::size_t first_clamp_row = 0;  // grid row: pattern * 64 + row
  int first_clamp_channel = 0;      // counted from 0, as stored in the source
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
// Walks every stored pattern in storage order, remembering per channel the
// last sample named, and retunes each note whose sample has a rate other
// than base_freq. Notes of sample numbers above 31, which have no rate, are
// left as they are. Fills *report from scratch.
void retune_periods(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                    RetuneReport* report);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_RETUNE_PERIODS_H_
