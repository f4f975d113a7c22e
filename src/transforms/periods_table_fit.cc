// The fit of retuned periods to the table, kept per sample as the extreme
// ratios of the played to the intended table period. The walks hand on the
// notes they retune; the rule, two table look-ups and a comparison of
// products then run once per period that occurs.
#include "transforms/periods_table_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "module/period_table.h"
#include "numbers/binary_logarithm.h"
#include "transforms/kernels/transform_kernels.h"
#include "transforms/retune_periods.h"

namespace vandrel {
namespace {

// Periods 1..4095, indexed as they are.
constexpr std::size_t kPeriods = std::size_t{1} << kNotePeriodBits;
// The fit looks over counts this many at a time, so that the periods that
// never occur cost little.
constexpr std::size_t kAtOnce = 16;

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

template <class Count>
bool any_counted(std::span<const Count> counts) {
  std::uint32_t any = 0;
  for (const Count count : counts) any |= count;
  return any != 0;
}

// The fit from rows of counts by period (rows as TableFitTally keeps
// them).
template <class Count>
TableFit fit_of(std::span<const Count> counts, const RateConversion& rate,
                const std::array<std::uint8_t, kMaxSampleNumber + 1>& row_of) {
  TableFit fit{};
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::int32_t sample_rate = rate.rate_of(sample);
    if (sample_rate == rate.base_freq) continue;
    const std::span<const Count> notes =
        counts.subspan(row_of[static_cast<std::size_t>(sample)] * kPeriods, kPeriods);
    SampleTableFit& entry = fit[static_cast<std::size_t>(sample)];
    Extremes seen;
    for (std::size_t first = 0; first < kPeriods; first += kAtOnce) {
      if (!any_counted(notes.subspan(first, kAtOnce))) continue;
      for (std::size_t at = first; at < first + kAtOnce; ++at) {
        const std::uint32_t count = notes[at];
        if (count == 0) continue;
        const auto period = static_cast<std::int32_t>(at);
        const std::int32_t retuned = retuned_period(period, sample_rate, rate.base_freq);
        const Ratio ratio{table_period(nearest_note(period)), table_period(nearest_note(retuned))};
        if (entry.notes == 0 || ratio.below(seen.lowest)) seen.lowest = ratio;
        if (entry.notes == 0 || seen.highest.below(ratio)) seen.highest = ratio;
        entry.notes += count;
        if (!on_table(retuned)) entry.off_table += count;
      }
    }
    if (entry.notes == 0) continue;
    const double low = cents_of(seen.lowest, sample_rate, rate.base_freq);
    const double high = cents_of(seen.highest, sample_rate, rate.base_freq);
    entry.worst_cents = std::fabs(high) >= std::fabs(low) ? high : low;
  }
  return fit;
}

}  // namespace

TableFitTally::TableFitTally(const RateConversion& rate) : rate_(rate) {
  std::size_t rows = 0;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    if (rate.rate_of(sample) != rate.base_freq)
      row_of_[static_cast<std::size_t>(sample)] = static_cast<std::uint8_t>(rows++);
  }
  notes_by_period_.assign(rows * kPeriods, 0);
}

void TableFitTally::spill() {
  if (spilled_.empty()) spilled_.assign(notes_by_period_.size(), 0);
  for (std::size_t at = 0; at < spilled_.size(); ++at) spilled_[at] += notes_by_period_[at];
  std::fill(notes_by_period_.begin(), notes_by_period_.end(), 0);
  since_spill_ = 0;
}

void TableFitTally::add(std::span<const std::uint32_t> notes) {
  if (since_spill_ + notes.size() > std::numeric_limits<std::uint16_t>::max()) spill();
  since_spill_ += notes.size();
  const std::span<std::uint16_t> counts = notes_by_period_;
  for (const std::uint32_t key : notes) {
    ++counts[row_of_[key >> kNotePeriodBits] * kPeriods + (key & (kPeriods - 1))];
  }
}

TableFit TableFitTally::fit() const {
  if (spilled_.empty())
    return fit_of(std::span<const std::uint16_t>(notes_by_period_), rate_, row_of_);
  std::vector<std::uint32_t> totals = spilled_;
  for (std::size_t at = 0; at < totals.size(); ++at) totals[at] += notes_by_period_[at];
  return fit_of(std::span<const std::uint32_t>(totals), rate_, row_of_);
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
