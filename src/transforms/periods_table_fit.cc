// The fit of retuned periods to the table, kept per sample as the extreme
// ratios of the played to the intended table period, so that each note
// costs two table look-ups and a comparison of products.
#include "transforms/periods_table_fit.h"

#include <cmath>

#include "module/note_walk.h"
#include "module/period_table.h"
#include "transforms/retune_periods.h"

namespace vandrel {

void TableFitTally::add(const ModuleImage& image, const ModuleLayout& layout, std::size_t first_row,
                        const ChannelSamples& remembered) {
  const auto visit = [&](std::size_t, int, std::span<const std::uint8_t, 4> cell, int sample) {
    const std::int32_t period = cell_period(cell);
    if (sample == 0 || sample > kMaxSampleNumber || period == 0) return;
    const std::int32_t sample_rate = rate_.rate_of(sample);
    if (sample_rate == rate_.base_freq) return;
    const std::int32_t retuned = retuned_period(period, sample_rate, rate_.base_freq);
    if (retuned < rate_.min_per || retuned > rate_.max_per) return;
    SampleTableFit& entry = fit_[static_cast<std::size_t>(sample)];
    Extremes& seen = extremes_[static_cast<std::size_t>(sample)];
    const Ratio ratio{table_period(nearest_note(period)), table_period(nearest_note(retuned))};
    if (entry.notes == 0 || ratio.below(seen.lowest)) seen.lowest = ratio;
    if (entry.notes == 0 || seen.highest.below(ratio)) seen.highest = ratio;
    ++entry.notes;
    if (!on_table(retuned)) ++entry.off_table;
  };
  walk_rows_with_samples(image, layout, first_row, remembered, visit);
}

TableFit TableFitTally::fit() const {
  const auto cents_of = [&](const Ratio& ratio, int sample) {
    return 1200.0 * std::log2(static_cast<double>(ratio.over) * rate_.base_freq /
                              (static_cast<double>(ratio.under) * rate_.rate_of(sample)));
  };
  TableFit fit = fit_;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    SampleTableFit& entry = fit[static_cast<std::size_t>(sample)];
    if (entry.notes == 0) continue;
    const Extremes& seen = extremes_[static_cast<std::size_t>(sample)];
    const double low = cents_of(seen.lowest, sample);
    const double high = cents_of(seen.highest, sample);
    entry.worst_cents = std::fabs(high) >= std::fabs(low) ? high : low;
  }
  return fit;
}

TableFit periods_table_fit(const ModuleImage& image, const ModuleLayout& layout,
                           const RateConversion& rate) {
  TableFitTally tally(rate);
  tally.add(image, layout, 0, ChannelSamples{});
  return tally.fit();
}

}  // namespace vandrel
