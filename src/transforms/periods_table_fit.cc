// The fit of retuned periods to the table, kept per sample as the extreme
// ratios of the played to the intended table period. The walks hand on the
// notes they retune; the rule, two table look-ups and a comparison of
// products then run once per period that occurs.
#include "transforms/periods_table_fit.h"

#include <cmath>

#include "module/period_table.h"
#include "numbers/binary_logarithm.h"
#include "transforms/kernels/transform_kernels.h"
#include "transforms/retune_periods.h"

namespace vandrel {
namespace {

// Periods 1..4095, indexed as they are.
constexpr std::size_t kPeriods = std::size_t{1} << kNotePeriodBits;
// Counts are looked over this many at a time, so that the periods that
// never occur cost little.
constexpr std::size_t kPeriodsAtOnce = 16;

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
  return 1200.0 * binary_logarithm(static_cast<double>(ratio.over) * base_freq /
                                   (static_cast<double>(ratio.under) * rate));
}

bool any_counted(std::span<const std::uint32_t> counts) {
  std::uint32_t any = 0;
  for (const std::uint32_t count : counts) any |= count;
  return any != 0;
}

}  // namespace

TableFitTally::TableFitTally(const RateConversion& rate) : rate_(rate) {
  std::uint8_t rows = 0;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    if (rate.rate_of(sample) != rate.base_freq) row_of_[static_cast<std::size_t>(sample)] = rows++;
  }
  notes_by_period_.assign(rows * kPeriods, 0);
}

void TableFitTally::add(std::span<const std::uint32_t> notes) {
  const std::span<std::uint32_t> counts = notes_by_period_;
  for (const std::uint32_t key : notes) {
    ++counts[row_of_[key >> kNotePeriodBits] * kPeriods + (key & (kPeriods - 1))];
  }
}

TableFit TableFitTally::fit() const {
  TableFit fit{};
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::int32_t rate = rate_.rate_of(sample);
    if (rate == rate_.base_freq) continue;
    const std::span<const std::uint32_t> notes =
        std::span(notes_by_period_)
            .subspan(row_of_[static_cast<std::size_t>(sample)] * kPeriods, kPeriods);
    SampleTableFit& entry = fit[static_cast<std::size_t>(sample)];
    Extremes seen;
    for (std::size_t first = 0; first < kPeriods; first += kPeriodsAtOnce) {
      if (!any_counted(notes.subspan(first, kPeriodsAtOnce))) continue;
      for (std::size_t at = first; at < first + kPeriodsAtOnce; ++at) {
        const std::uint32_t count = notes[at];
        if (count == 0) continue;
        const auto period = static_cast<std::int32_t>(at);
        const std::int32_t retuned = retuned_period(period, rate, rate_.base_freq);
        const Ratio ratio{table_period(nearest_note(period)), table_period(nearest_note(retuned))};
        if (entry.notes == 0 || ratio.below(seen.lowest)) seen.lowest = ratio;
        if (entry.notes == 0 || seen.highest.below(ratio)) seen.highest = ratio;
        entry.notes += count;
        if (!on_table(retuned)) entry.off_table += count;
      }
    }
    if (entry.notes == 0) continue;
    const double low = cents_of(seen.lowest, rate, rate_.base_freq);
    const double high = cents_of(seen.highest, rate, rate_.base_freq);
    entry.worst_cents = std::fabs(high) >= std::fabs(low) ? high : low;
  }
  return fit;
}

bool periods_table_fit(const ModuleImage& image, const ModuleLayout& layout,
                       const RateConversion& rate, TableFit* fit) {
  ModuleImage replay;
  if (!ModuleImage::copy_of(image.all(), &replay)) return false;
  TableFitTally tally(rate);
  RetuneReport unused;
  chosen_kernels().retune(replay, layout, rate, &unused, &tally);
  *fit = tally.fit();
  return true;
}

}  // namespace vandrel
