// The per-sample tables of the vector retuning walks and the record of a
// sample's first clamp.
#include "transforms/kernels/retune_lanes.h"

namespace vandrel {

// A rate equal to base_freq leaves its entry at the initial 0, the same value sample 0 has, so
// rated_samples can tell retuned samples by a nonzero rate alone.
RetuneTables retune_tables(const RateConversion& rate) {
  RetuneTables tables;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::int32_t sample_rate = rate.rate_of(sample);
    if (sample_rate == rate.base_freq) continue;
    tables.rate[static_cast<std::size_t>(sample)] = sample_rate;
  }
  return tables;
}

RatedSamples rated_samples(const RetuneTables& tables) {
  RatedSamples rated;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    if (tables.rate[static_cast<std::size_t>(sample)] != 0)
      rated.numbers[static_cast<std::size_t>(rated.count++)] = sample;
  }
  return rated;
}

// Adds to the totals already in counts, so lanes can be emptied repeatedly.
void add_weights(std::span<const std::int32_t> lanes, SampleRetuneCounts* counts) {
  constexpr std::int32_t kField = 1023;
  for (const std::int32_t lane : lanes) {
    counts->notes_retuned += static_cast<std::uint32_t>(lane & kField);
    // Division binds before the mask: a lane of 1,050,627 (3 + 2 * 1024 + 1 * 1,048,576) gives 3
    // notes, then 1026 & 1023 = 2 clamped low, and 1 clamped high.
    counts->clamped_low += static_cast<std::uint32_t>(lane / kClampedLowWeight & kField);
    counts->clamped_high += static_cast<std::uint32_t>(lane / kClampedHighWeight & kField);
  }
}

void set_out_of_limits(RetuneReport* report) {
  for (const SampleRetuneCounts& counts : report->samples) {
    // A flag that is already set stays set.
    report->out_of_limits = report->out_of_limits || counts.clamped() != 0;
  }
}

void FirstClamps::record(RetuneReport* report, int sample, std::size_t row, int channel,
                         std::int32_t period, std::int32_t retuned) {
  // The shift needs sample in 0..31; the unsigned one keeps bit 31 valid.
  const std::uint32_t bit = std::uint32_t{1} << sample;
  // The first call for a sample wins, so calls must come in storage order.
  if ((recorded_ & bit) != 0) return;
  recorded_ |= bit;
  SampleRetuneCounts& counts = report->samples[static_cast<std::size_t>(sample)];
  counts.first_clamp_row = row;
  counts.first_clamp_channel = channel;
  counts.first_clamp_period = period;
  counts.first_clamp_retuned = retuned;
}

}  // namespace vandrel
