// What the vector retuning walks share: the per-sample tables their lanes
// look up, per-lane tallies that become the report, and the record of each
// sample's first clamp.
#ifndef VANDREL_TRANSFORMS_RETUNE_LANES_H_
#define VANDREL_TRANSFORMS_RETUNE_LANES_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "orders/conversion_orders.h"
#include "transforms/retune_periods.h"

namespace vandrel {

// Sample numbers 0..31, as a vector walk looks them up.
inline constexpr std::size_t kSampleTableSize = kMaxSampleNumber + 1;

// base_freq / rate correctly rounded to float: both are exact in float
// (below 2^24), so the quotient carries one rounding, at most 2^-24 of it.
inline float rate_ratio(std::int32_t base_freq, std::int32_t rate) {
  return static_cast<float>(base_freq) / static_cast<float>(rate);
}

struct RetuneTables {
  // The rate of each sample whose notes are retuned; 0 for those that keep
  // their notes: sample 0 and every sample at base_freq.
  alignas(64) std::array<std::int32_t, kSampleTableSize> rate{};
  // rate_ratio(base_freq, rate); 0 where rate is 0.
  alignas(64) std::array<float, kSampleTableSize> ratio{};
};

// REQUIRES: rate.active
RetuneTables retune_tables(const RateConversion& rate);

// How a lane's note is counted: its bin is the sample number, plus
// kClampedLow or kClampedHigh when a limit changed the period; bin 0 takes
// every lane that retuned nothing.
inline constexpr std::int32_t kClampedLow = 32;
inline constexpr std::int32_t kClampedHigh = 64;
inline constexpr std::size_t kTallyBins = 128;

// The counts of a walk with kLanes lanes, one table per lane, so that a
// lane's count never waits for its neighbour's.
template <std::size_t kLanes>
class LaneTally {
 public:
  // REQUIRES: every bins[l] < kTallyBins
  void count(const std::array<std::int32_t, kLanes>& bins) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      ++counts_[lane][static_cast<std::size_t>(bins[lane])];
    }
  }

  // Adds the counts to report's samples and sets out_of_limits.
  void add_to(RetuneReport* report) const {
    for (const auto& lane : counts_) {
      for (std::size_t sample = 1; sample < kSampleTableSize; ++sample) {
        SampleRetuneCounts& counts = report->samples[sample];
        counts.clamped_low += lane[sample + kClampedLow];
        counts.clamped_high += lane[sample + kClampedHigh];
        counts.notes_retuned += lane[sample] + lane[sample + kClampedLow] + lane[sample + kClampedHigh];
      }
    }
    for (const SampleRetuneCounts& counts : report->samples) {
      report->out_of_limits = report->out_of_limits || counts.clamped() != 0;
    }
  }

 private:
  std::array<std::array<std::uint32_t, kTallyBins>, kLanes> counts_{};
};

// Which samples have had their first clamp recorded; a walk asks before it
// leaves its vectors, which happens at most once per sample.
class FirstClamps {
 public:
  // Bit s set for each sample s still without a recorded clamp.
  std::uint32_t unrecorded() const { return ~recorded_; }

  // Records the clamp in storage order at (row, channel) of a note of
  // `sample` with `period`, retuned to `retuned` before clamping, unless
  // the sample already has one.
  void record(RetuneReport* report, int sample, std::size_t row, int channel, std::int32_t period,
              std::int32_t retuned);

 private:
  std::uint32_t recorded_ = 0;
};

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_RETUNE_LANES_H_
