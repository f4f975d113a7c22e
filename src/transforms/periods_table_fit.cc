// The fit of retuned periods to the table, kept per sample as the extreme
// ratios of the played to the intended table period, so that each note
// costs two table look-ups and a comparison of products.
#include "transforms/periods_table_fit.h"

#include <cmath>

#include "module/note_walk.h"
#include "module/period_table.h"
#include "transforms/retune_periods.h"

namespace vandrel {
namespace {

// A ratio of two table periods, source note's over retuned note's.
struct Ratio {
  std::int64_t over = 0;
  std::int64_t under = 1;
  bool below(const Ratio& other) const { return over * other.under < other.over * under; }
};

struct Extremes {
  Ratio lowest;
  Ratio highest;
};

double cents_of(const Ratio& ratio, std::int32_t rate, std::int32_t base_freq) {
  return 1200.0 * std::log2(static_cast<double>(ratio.over) * base_freq /
                            (static_cast<double>(ratio.under) * rate));
}

}  // namespace

TableFit periods_table_fit(const ModuleImage& image, const ModuleLayout& layout,
                           const RateConversion& rate) {
  TableFit fit{};
  std::array<Extremes, kMaxSampleNumber + 1> extremes{};
  const auto visit = [&](std::size_t, int, std::span<const std::uint8_t, 4> cell, int sample) {
    const std::int32_t period = cell_period(cell);
    if (sample == 0 || sample > kMaxSampleNumber || period == 0) return;
    const std::int32_t sample_rate = rate.rate_of(sample);
    if (sample_rate == rate.base_freq) return;
    const std::int32_t retuned = retuned_period(period, sample_rate, rate.base_freq);
    if (retuned < rate.min_per || retuned > rate.max_per) return;
    SampleTableFit& entry = fit[static_cast<std::size_t>(sample)];
    Extremes& seen = extremes[static_cast<std::size_t>(sample)];
    const Ratio ratio{table_period(nearest_note(period)), table_period(nearest_note(retuned))};
    if (entry.notes == 0 || ratio.below(seen.lowest)) seen.lowest = ratio;
    if (entry.notes == 0 || seen.highest.below(ratio)) seen.highest = ratio;
    ++entry.notes;
    if (!on_table(retuned)) ++entry.off_table;
  };
  walk_cells_with_samples(image, layout, visit);
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    SampleTableFit& entry = fit[static_cast<std::size_t>(sample)];
    if (entry.notes == 0) continue;
    const Extremes& seen = extremes[static_cast<std::size_t>(sample)];
    const double low = cents_of(seen.lowest, rate.rate_of(sample), rate.base_freq);
    const double high = cents_of(seen.highest, rate.rate_of(sample), rate.base_freq);
    entry.worst_cents = std::fabs(high) >= std::fabs(low) ? high : low;
  }
  return fit;
}

}  // namespace vandrel
