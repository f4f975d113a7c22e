// The reference retuning walk: the rule as it reads, cell after cell in
// storage order. Every other retuning walk must give its image and report.
#include <array>

#include "module/pattern_grid.h"
#include "transforms/kernels/transform_kernels.h"

namespace vandrel {

void retune_reference(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                      RetuneReport* report, TableFitTally* tally) {
  *report = RetuneReport{};
  std::array<int, kMaxChannels> last_sample{};  // 0: the channel named no sample yet

  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      PatternCell cell = cell_at(image, layout, row, channel);
      int& remembered = last_sample[static_cast<std::size_t>(channel)];
      if (cell.sample() != 0) remembered = cell.sample();

      // Sample numbers above 31 have no rate: their notes stay as they are.
      const std::int32_t period = cell.period();
      if (remembered == 0 || remembered > kMaxSampleNumber || period == 0) continue;
      const std::int32_t sample_rate = rate.rate_of(remembered);
      if (sample_rate == rate.base_freq) continue;

      SampleRetuneCounts& counts = report->samples[static_cast<std::size_t>(remembered)];
      const std::int32_t retuned = retuned_period(period, sample_rate, rate.base_freq);
      std::int32_t written = retuned;
      // Lower limit first; the limits never overlap, so at most one applies.
      if (written < rate.min_per) {
        written = rate.min_per;
        ++counts.clamped_low;
      }
      if (written > rate.max_per) {
        written = rate.max_per;
        ++counts.clamped_high;
      }
      ++counts.notes_retuned;
      if (written == retuned && tally != nullptr) {
        const std::uint32_t note = note_key(remembered, period);
        tally->add({&note, 1});
      }
      if (written != retuned && counts.clamped() == 1) {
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

void periods_at_rate_reference(std::span<const std::int32_t> periods, std::int32_t rate,
                               std::int32_t base_freq, std::span<std::int32_t> out) {
  for (std::size_t i = 0; i < periods.size(); ++i) {
    out[i] = retuned_period(periods[i], rate, base_freq);
  }
}

}  // namespace vandrel
