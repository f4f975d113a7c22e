// The retuning walk: one pass over the grid, in place, each cell read once
// and its period written at most once.
#include "transforms/retune_periods.h"

#include <optional>

#include "module/pattern_grid.h"

namespace vandrel {
namespace {

// The retuner of every sample number that has a rate other than base_freq;
// none for 0 and for numbers above 31, which have no rate.
std::array<std::optional<PeriodRetuner>, kMaxSampleNumber + 1> sample_retuners(
    const RateConversion& rate) {
  std::array<std::optional<PeriodRetuner>, kMaxSampleNumber + 1> retuners;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::int32_t sample_rate = rate.rate_of(sample);
    if (sample_rate != rate.base_freq) {
      retuners[static_cast<std::size_t>(sample)].emplace(sample_rate, rate.base_freq);
    }
  }
  return retuners;
}

// Keeps a retuned period within the limits, lower limit first, and counts a
// clamp that changed it.
std::int32_t clamp_counted(std::int32_t retuned, const RateConversion& rate,
                           SampleRetuneCounts& counts) {
  if (retuned < rate.min_per) {
    ++counts.clamped_low;
    return rate.min_per;
  }
  if (retuned > rate.max_per) {
    ++counts.clamped_high;
    return rate.max_per;
  }
  return retuned;
}

}  // namespace

std::int32_t retuned_period(std::int32_t period, std::int32_t rate, std::int32_t base_freq) {
  return PeriodRetuner(rate, base_freq).retune(period);
}

void retune_periods(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                    RetuneReport* report) {
  *report = RetuneReport{};
  const auto retuners = sample_retuners(rate);
  std::array<int, kMaxChannels> last_sample{};  // 0: the channel named no sample yet

  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      PatternCell cell = cell_at(image, layout, row, channel);
      int& remembered = last_sample[static_cast<std::size_t>(channel)];
      if (cell.sample() != 0) remembered = cell.sample();

      const std::int32_t period = cell.period();
      if (period == 0 || remembered > kMaxSampleNumber) continue;
      const std::optional<PeriodRetuner>& retuner = retuners[static_cast<std::size_t>(remembered)];
      if (!retuner) continue;

      SampleRetuneCounts& counts = report->samples[static_cast<std::size_t>(remembered)];
      const std::uint32_t clamped_before = counts.clamped();
      const std::int32_t retuned = retuner->retune(period);
      const std::int32_t written = clamp_counted(retuned, rate, counts);
      ++counts.notes_retuned;
      if (clamped_before == 0 && counts.clamped() != 0) {
        counts.first_clamp_row = row;
        counts.first_clamp_channel = channel;
        counts.first_clamp_period = period;
        counts.first_clamp_retuned = retuned;
      }
      cell.set_period(written);
    }
  }
  for (const SampleRetuneCounts& counts : report->samples) {
    report->out_of_limits = report->out_of_limits || counts.clamped() != 0;
  }
}

}  // namespace vandrel
