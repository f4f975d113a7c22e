// The check analysis: counts from the retuning walk, period ranges from a
// replay of the same retuning, the channel map's consequences, and a
// comparison of the converted image with the source.
#include "analysis/check_analysis.h"

#include <algorithm>
#include <array>

#include "module/note_walk.h"
#include "module/pattern_grid.h"
#include "module/play_order.h"
#include "pipeline/conversion_run.h"
#include "transforms/channel_fates.h"
#include "transforms/retune_by_method.h"
#include "transforms/retune_findings.h"

namespace vandrel {
namespace {

std::vector<RetunedSample> samples_with_other_rates(const RateConversion& rate,
                                                    const RetuneReport& walk) {
  std::vector<RetunedSample> samples;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    if (rate.rate_of(sample) == rate.base_freq) continue;
    RetunedSample entry;
    entry.sample = sample;
    entry.rate = rate.rate_of(sample);
    entry.counts = walk.samples[static_cast<std::size_t>(sample)];
    samples.push_back(entry);
  }
  return samples;
}

// Widens a sample's period range by one note. A lowest period of 0 marks
// an empty range: no retuned period is 0, min_per being at least 20.
void widen_range(RetunedSample& entry, std::int32_t period) {
  entry.lowest_period = entry.lowest_period == 0 ? period : std::min(entry.lowest_period, period);
  entry.highest_period = std::max(entry.highest_period, period);
}

// Replays the retuning alone on a copy of the source and takes the range of
// each retuned sample's periods from it, each note counted for the sample
// it was retuned by; the remapping that followed in the real run may have
// dropped some of those notes. Before the replay, takes from the source
// what either method makes of each sample, and where the song's order and
// storage order disagree.
bool find_period_ranges(std::span<const std::uint8_t> source, const ConvertedModule& conversion,
                        CheckReport* report) {
  const ModuleLayout& layout = conversion.layout;
  const RateConversion& rate = conversion.orders.rate_conversion;
  ModuleImage replay;
  if (!ModuleImage::copy_of(source, &replay)) return false;
  TableFit fit;
  if (!periods_table_fit(replay, layout, rate, &fit)) return false;
  const NotePlan plan = plan_note_moves(replay, layout, rate);
  const NoteRule rule(replay, layout, rate);
  for (RetunedSample& entry : report->retuned) {
    entry.by_periods = fit[static_cast<std::size_t>(entry.sample)];
    entry.by_notes = plan[static_cast<std::size_t>(entry.sample)];
    if (entry.counts.clamped() != 0) {
      entry.first_clamp_written =
          rule.retune(entry.counts.first_clamp_period, entry.sample).written;
    }
  }
  const SampleChoice choice(replay, layout, song_positions(replay, layout), rate);
  report->sample_order = choice.notes();
  ConversionOrders retune_only;
  retune_only.rate_conversion = rate;
  RunReport unused;
  RetuneReport unused_retune;
  apply_conversions(replay, layout, retune_only, &unused, &unused_retune);
  std::array<RetunedSample*, kMaxSampleNumber + 1> by_number{};
  for (RetunedSample& entry : report->retuned) {
    by_number[static_cast<std::size_t>(entry.sample)] = &entry;
  }
  const auto visit = [&](std::size_t row, int channel, std::span<const std::uint8_t, 4> cell,
                         int stored) {
    const int period = cell_period(cell);
    const int sample = cell_sample(cell) != 0 ? stored : choice.retuned_by(row, channel, stored);
    if (period == 0 || sample > kMaxSampleNumber) return;
    if (RetunedSample* entry = by_number[static_cast<std::size_t>(sample)]) {
      widen_range(*entry, period);
    }
  };
  walk_cells_with_samples(replay, layout, visit);
  return true;
}

void find_channel_fates(const ModuleLayout& layout, const ChannelConversion& channel,
                        CheckReport* report) {
  ChannelFates fates = channel_fates(channel, layout.channels);
  report->dropped = std::move(fates.dropped);
  report->duplicated = std::move(fates.duplicated);
}

void count_changes(std::span<const std::uint8_t> source, const ModuleImage& converted,
                   const ModuleLayout& layout, CheckReport* report) {
  const std::span<const std::uint8_t> result = converted.all();
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      const std::size_t at = cell_offset(layout, row, channel);
      if (!std::equal(source.begin() + static_cast<std::ptrdiff_t>(at),
                      source.begin() + static_cast<std::ptrdiff_t>(at + kCellSize),
                      result.begin() + static_cast<std::ptrdiff_t>(at))) {
        ++report->cells_changed;
      }
    }
  }
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] != result[i]) ++report->bytes_changed;
  }
}

}  // namespace

bool make_check_report(std::span<const std::uint8_t> source, const ModuleImage& converted,
                       const ConvertedModule& conversion, CheckReport* report) {
  *report = CheckReport{};
  report->conversion = conversion;
  const ModuleLayout& layout = conversion.layout;
  const RateConversion& rate = conversion.orders.rate_conversion;
  if (rate.active) {
    report->retuned = samples_with_other_rates(rate, conversion.retune);
    const ClampedPeriods clamped = clamped_periods(rate);
    report->raised_to = clamped.raised_to;
    report->lowered_to = clamped.lowered_to;
    if (!find_period_ranges(source, conversion, report)) return false;
  }
  if (conversion.orders.channel_conversion.active) {
    find_channel_fates(layout, conversion.orders.channel_conversion, report);
  }
  count_changes(source, converted, layout, report);
  return true;
}

}  // namespace vandrel
