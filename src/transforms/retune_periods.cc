// The retuning walk: one pass over the grid, in place, each cell read once
// and written at most once, with a retuner per sample prepared up front.
#include "transforms/retune_periods.h"

#include <array>

#include "module/pattern_grid.h"

namespace vandrel {
namespace {

// Sample numbers as stored span 0..255; only 1..31 can have a rate.
constexpr int kSampleNumbers = 256;

struct SampleRetuning {
  bool retune = false;
  PeriodRetuner retuner{500, 8000};
};

// The retuning of every stored sample number: off for 0, for numbers above
// 31 and for samples at base_freq.
std::array<SampleRetuning, kSampleNumbers> sample_retunings(const RateConversion& rate) {
  std::array<SampleRetuning, kSampleNumbers> table{};
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::int32_t sample_rate = rate.rate_of(sample);
    if (sample_rate != rate.base_freq) {
      table[static_cast<std::size_t>(sample)] = {true, PeriodRetuner(sample_rate, rate.base_freq)};
    }
  }
  return table;
}

}  // namespace

std::int32_t retuned_period(std::int32_t period, std::int32_t rate, std::int32_t base_freq) {
  return PeriodRetuner(rate, base_freq).retune(period);
}

void retune_periods(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                    std::ostream& out) {
  out << "Converting periods ... ";
  const std::array<SampleRetuning, kSampleNumbers> retunings = sample_retunings(rate);
  std::array<std::uint8_t, kMaxChannels> last_sample{};
  bool out_of_limits = false;

  const std::size_t rows = row_count(layout);
  for (std::size_t row = 0; row < rows; ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      PatternCell cell = cell_at(image, layout, row, channel);
      const int period = cell.period();
      if (const int sample = cell.sample(); sample != 0) {
        last_sample[static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(sample);
      }
      const SampleRetuning& retuning = retunings[last_sample[static_cast<std::size_t>(channel)]];
      if (period == 0 || !retuning.retune) continue;

      std::int32_t retuned = retuning.retuner.retune(period);
      if (retuned < rate.min_per) {
        retuned = rate.min_per;
        out_of_limits = true;
      }
      if (retuned > rate.max_per) {
        retuned = rate.max_per;
        out_of_limits = true;
      }
      cell.set_period(retuned);
    }
  }
  out << (out_of_limits ? "done, some periods out of limits\n" : "done\n");
}

}  // namespace vandrel
