// The retuning walk: one pass over the grid, in place, each cell read once
// and written once, with a retuner per sample prepared up front.
#include "transforms/retune_periods.h"

#include <algorithm>
#include <array>

#include "module/pattern_grid.h"

namespace vandrel {
namespace {

// Sample numbers as stored span 0..255; only 1..31 can have a rate.
constexpr int kSampleNumbers = 256;

struct SampleRetuning {
  unsigned retune = 0;  // 1 when the sample's notes are retuned
  // For samples left alone any valid retuner does: the walk computes its
  // result and then discards it.
  PeriodRetuner retuner{500, 8000};
};

// The retuning of every stored sample number: off for 0, for numbers above
// 31 and for samples at base_freq.
std::array<SampleRetuning, kSampleNumbers> sample_retunings(const RateConversion& rate) {
  std::array<SampleRetuning, kSampleNumbers> table{};
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const std::int32_t sample_rate = rate.rate_of(sample);
    if (sample_rate != rate.base_freq) {
      table[static_cast<std::size_t>(sample)] = {1, PeriodRetuner(sample_rate, rate.base_freq)};
    }
  }
  return table;
}

}  // namespace

std::int32_t retuned_period(std::int32_t period, std::int32_t rate, std::int32_t base_freq) {
  return PeriodRetuner(rate, base_freq).retune(period);
}

void retune_periods(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                    std::ostream& out) {
  out << "Converting periods ... ";
  const std::array<SampleRetuning, kSampleNumbers> retunings = sample_retunings(rate);
  std::array<unsigned, kMaxChannels> last_sample{};
  unsigned out_of_limits = 0;  // 1 once a clamp has changed a period

  // The cells are mostly an unpredictable mix of notes, empty cells and
  // samples with and without a rate, so no cell is branched on: the retuned
  // period is worked out for every cell and kept, through a mask, only where
  // the cell has a note of a sample with another rate; elsewhere the period
  // written back is the one read.
  const int channels = layout.channels;
  const std::int32_t min_per = rate.min_per;
  const std::int32_t max_per = rate.max_per;
  const std::size_t rows = row_count(layout);
  const std::size_t row_bytes = row_size(layout);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::span<std::uint8_t> cells = image.range(cell_offset(layout, row, 0), row_bytes);
    for (int channel = 0; channel < channels; ++channel) {
      PatternCell cell(cells.subspan(static_cast<std::size_t>(channel) * kCellSize).first<kCellSize>());
      // A cell naming sample 0 keeps the channel's memory (mask all ones).
      const unsigned named = static_cast<unsigned>(cell.sample());
      unsigned& remembered = last_sample[static_cast<std::size_t>(channel)];
      remembered = named | (remembered & (0u - static_cast<unsigned>(named == 0)));
      const SampleRetuning& retuning = retunings[remembered];

      const std::int32_t period = cell.period();
      const std::int32_t retuned = retuning.retuner.retune(period);
      const std::int32_t clamped = std::min(std::max(retuned, min_per), max_per);
      const unsigned changes = retuning.retune & static_cast<unsigned>(period != 0);
      out_of_limits |= changes & static_cast<unsigned>(clamped != retuned);
      const std::int32_t take_clamped = -static_cast<std::int32_t>(changes);  // all ones or 0
      cell.set_period(period ^ ((period ^ clamped) & take_clamped));
    }
  }
  out << (out_of_limits != 0 ? "done, some periods out of limits\n" : "done\n");
}

}  // namespace vandrel
