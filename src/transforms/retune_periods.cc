// The retuning rule, and the retuning step through the walk chosen for this
// processor.
#include "transforms/retune_periods.h"

#include "transforms/kernels/transform_kernels.h"

namespace vandrel {

// 2 * 9000 * 4095 + 50000 = 73,760,000 at most, well within 32 bits.
std::int32_t retuned_period(std::int32_t period, std::int32_t rate, std::int32_t base_freq) {
  return (2 * base_freq * period + rate) / (2 * rate);
}

void retune_periods(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                    RetuneReport* report) {
  chosen_kernels().retune(image, layout, rate, report, nullptr);
}

}  // namespace vandrel
