// The fit of retuned periods to the table, kept per sample as the extreme
// ratios of the played to the intended table period. The walk counts notes
// by sample and period, one increment per cell; the rule, two table
// look-ups and a comparison of products then run once per period that
// occurs.
#include "transforms/periods_table_fit.h"

#include <algorithm>
#include <cmath>

#include "numbers/binary_logarithm.h"
#include "module/pattern_grid.h"
#include "module/period_table.h"
#include "transforms/retune_periods.h"

namespace vandrel {
namespace {

// Periods 1..4095, indexed as they are.
constexpr std::size_t kPeriods = 4096;

// Rows of this many channels or fewer are walked by channel groups of
// kGroupChannels, wider ones row by row.
constexpr int kNarrowChannels = 8;
constexpr int kGroupChannels = 4;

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

}  // namespace

TableFitTally::TableFitTally(const RateConversion& rate) : rate_(rate) {
  std::uint8_t rows = 1;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    if (rate.rate_of(sample) != rate.base_freq) row_of_[static_cast<std::size_t>(sample)] = rows++;
  }
  notes_by_period_.assign(rows * kPeriods, 0);
}

// Without a branch per cell: the sample a cell plays picks the row of
// counts, its period the count, whatever they are; what no fit reads is
// counted too. Two orders of the cells, each the faster for its widths.
void TableFitTally::add(const ModuleImage& image, const ModuleLayout& layout,
                        const ChannelSamples& remembered) {
  if (layout.channels <= kNarrowChannels) {
    add_by_channel_groups(image, layout, remembered);
  } else {
    add_by_rows(image, layout, remembered);
  }
}

// Four channels at a time, down all the rows: their samples carried in
// registers, four counts under way at once. A group's cells lie side by
// side in every layout (a pattern pair's half has four channels).
void TableFitTally::add_by_channel_groups(const ModuleImage& image, const ModuleLayout& layout,
                                          const ChannelSamples& remembered) {
  const std::array<std::uint8_t, 256> row_of = row_of_;
  const std::span<std::uint32_t> counts = notes_by_period_;
  for (int first = 0; first < layout.channels; first += kGroupChannels) {
    const std::size_t group =
        static_cast<std::size_t>(std::min(kGroupChannels, layout.channels - first));
    std::array<int, kGroupChannels> playing{};
    std::copy_n(remembered.begin() + first, group, playing.begin());
    for (std::size_t row = 0; row < row_count(layout); ++row) {
      const std::span<const std::uint8_t> cells =
          image.range(cell_offset(layout, row, first), group * kCellSize);
      for (std::size_t c = 0; c < group; ++c) {
        const std::span<const std::uint8_t, 4> cell = cells.subspan(c * kCellSize).first<4>();
        const int named = cell_sample(cell);
        playing[c] = named != 0 ? named : playing[c];
        ++counts[row_of[static_cast<std::size_t>(playing[c])] * kPeriods +
                 static_cast<std::size_t>(cell_period(cell))];
      }
    }
  }
}

// A row at a time, in three steps over all its channels (read, carry the
// samples on, count), so that no step waits on another's memory.
void TableFitTally::add_by_rows(const ModuleImage& image, const ModuleLayout& layout,
                                const ChannelSamples& remembered) {
  ChannelSamples playing = remembered;
  const std::size_t channels = static_cast<std::size_t>(layout.channels);
  const std::array<std::uint8_t, 256> row_of = row_of_;
  const std::span<std::uint32_t> counts = notes_by_period_;
  std::array<int, kMaxChannels> named{}, period{};
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (std::size_t c = 0; c < channels; ++c) {
      const std::span<const std::uint8_t, 4> cell =
          cell_bytes(image, layout, row, static_cast<int>(c));
      named[c] = cell_sample(cell);
      period[c] = cell_period(cell);
    }
    for (std::size_t c = 0; c < channels; ++c) playing[c] = named[c] != 0 ? named[c] : playing[c];
    for (std::size_t c = 0; c < channels; ++c) {
      ++counts[row_of[static_cast<std::size_t>(playing[c])] * kPeriods +
               static_cast<std::size_t>(period[c])];
    }
  }
}

TableFit TableFitTally::fit() const {
  TableFit fit{};
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::size_t row = row_of_[static_cast<std::size_t>(sample)];
    if (row == 0) continue;
    const std::span<const std::uint32_t> notes =
        std::span(notes_by_period_).subspan(row * kPeriods, kPeriods);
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
