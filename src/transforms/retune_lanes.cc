// The per-sample tables of the vector retuning walks and the record of a
// sample's first clamp.
#include "transforms/retune_lanes.h"

namespace vandrel {

// Prepares the per-sample lookup tables before a vector walk starts, and keeps the first clamp of
// each sample while it runs. The tables are indexed directly by sample number.
RetuneTables retune_tables(const RateConversion& rate) {
  RetuneTables tables;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::int32_t sample_rate = rate.rate_of(sample);
    // Skipping leaves the entry at 0, which the walks take as a sign to keep the note.
    if (sample_rate == rate.base_freq) continue;
    tables.rate[static_cast<std::size_t>(sample)] = sample_rate;
    tables.ratio[static_cast<std::size_t>(sample)] = rate_ratio(rate.base_freq, sample_rate);
  }
  return tables;
}

void FirstClamps::record(RetuneReport* report, int sample, std::size_t row, int channel,
                         std::int32_t period, std::int32_t retuned) {
  // Sample 3 gives bit 8. The first call for a sample wins, so callers must pass clamps in storage
  // order.
  const std::uint32_t bit = std::uint32_t{1} << sample;
  if ((recorded_ & bit) != 0) return;
  recorded_ |= bit;
  SampleRetuneCounts& counts = report->samples[static_cast<std::size_t>(sample)];
  counts.first_clamp_row = row;
  counts.first_clamp_channel = channel;
  counts.first_clamp_period = period;
  counts.first_clamp_retuned = retuned;
}

}  // namespace vandrel
