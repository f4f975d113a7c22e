// The fit of retuned periods to the table, kept per sample as the extreme
// ratios of the played to the intended table period. The walk counts notes
// by sample and period, one increment per cell; the rule, two table
// look-ups and a comparison of products then run once per period that
// occurs.
#include "transforms/periods_table_fit.h"

#include <cmath>

#include "module/pattern_grid.h"
#include "module/period_table.h"
#include "transforms/retune_periods.h"

namespace vandrel {
namespace {

// Periods 1..4095, indexed as they are.
constexpr std::size_t kPeriods = 4096;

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

TableFitTally::TableFitTally(const RateConversion& rate) : rate_(rate) {
  std::uint8_t rows = 1;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    if (rate.rate_of(sample) != rate.base_freq) row_of_[static_cast<std::size_t>(sample)] = rows++;
  }
  notes_by_period_.assign(rows * kPeriods, 0);
}

void TableFitTally::add(const ModuleImage& image, const ModuleLayout& layout,
                        const ChannelSamples& remembered) {
  // Without a branch per cell: the sample a cell plays picks the row, its
  // period the count, whatever they are; what no fit reads is counted too.
  // Each row is taken in steps over all its channels (read, then carry the
  // samples on, then count), so that no step waits on another's memory.
  ChannelSamples playing = remembered;
  const ModuleLayout rows = layout;
  const int channels = rows.channels;
  const std::array<std::uint8_t, 256> row_of = row_of_;
  const std::span<std::uint32_t> counts = notes_by_period_;
  const bool one_run = rows_are_contiguous(rows);  // else pattern pairs
  std::array<int, kMaxChannels> named{}, period{};
  for (std::size_t row = 0; row < row_count(rows); ++row) {
    const std::span<const std::uint8_t> run =
        one_run ? image.range(cell_offset(rows, row, 0), row_size(rows)) : std::span<const std::uint8_t>();
    for (int channel = 0; channel < channels; ++channel) {
      const std::span<const std::uint8_t, 4> cell =
          one_run ? run.subspan(static_cast<std::size_t>(channel) * kCellSize).first<4>()
                  : cell_bytes(image, rows, row, channel);
      named[static_cast<std::size_t>(channel)] = cell_sample(cell);
      period[static_cast<std::size_t>(channel)] = cell_period(cell);
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
      playing[c] = named[c] != 0 ? named[c] : playing[c];
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
      ++counts[row_of[static_cast<std::size_t>(playing[c])] * kPeriods + static_cast<std::size_t>(period[c])];
    }
  }
}

TableFit TableFitTally::fit() const {
  TableFit fit{};
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::size_t row = row_of_[static_cast<std::size_t>(sample)];
    if (row == 0) continue;
    const std::span<const std::uint32_t> notes = std::span(notes_by_period_).subspan(row * kPeriods, kPeriods);
    SampleTableFit& entry = fit[static_cast<std::size_t>(sample)];
    Extremes seen;
    for (std::int32_t period = 1; period < static_cast<std::int32_t>(kPeriods); ++period) {
      const std::uint32_t count = notes[static_cast<std::size_t>(period)];
      if (count == 0) continue;
      const std::int32_t retuned = retuned_period(period, rate_.rate_of(sample), rate_.base_freq);
      if (retuned < rate_.min_per || retuned > rate_.max_per) continue;
      const Ratio ratio{table_period(nearest_note(period)), table_period(nearest_note(retuned))};
      if (entry.notes == 0 || ratio.below(seen.lowest)) seen.lowest = ratio;
      if (entry.notes == 0 || seen.highest.below(ratio)) seen.highest = ratio;
      entry.notes += count;
      if (!on_table(retuned)) entry.off_table += count;
    }
    if (entry.notes == 0) continue;
    const double low = cents_of(seen.lowest, rate_.rate_of(sample), rate_.base_freq);
    const double high = cents_of(seen.highest, rate_.rate_of(sample), rate_.base_freq);
    entry.worst_cents = std::fabs(high) >= std::fabs(low) ? high : low;
  }
  return fit;
}

TableFit periods_table_fit(const ModuleImage& image, const ModuleLayout& layout,
                           const RateConversion& rate) {
  TableFitTally tally(rate);
  tally.add(image, layout, ChannelSamples{});
  return tally.fit();
}

}  // namespace vandrel
