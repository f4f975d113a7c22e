// What the vector retuning walks share: the exact division from a float
// estimate, the per-sample rate table, the weights of their per-sample
// counters, and the record of each sample's first clamp.
#ifndef VANDREL_TRANSFORMS_KERNELS_RETUNE_LANES_H_
#define VANDREL_TRANSFORMS_KERNELS_RETUNE_LANES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "orders/conversion_orders.h"
#include "transforms/retune_periods.h"

namespace vandrel {

// Sample numbers 0..31, as a vector walk looks them up.
inline constexpr std::size_t kSampleTableSize = kMaxSampleNumber + 1;

// The vector walks compute the rule floor(N / D), N = 2 * base_freq * P +
// rate and D = 2 * rate, from a float estimate: float(N) / float(D) +
// kEstimateLift, truncated. float(N) (N < 2^27) and the division each round
// by at most 2^-24, so the quotient lies within 2^-23 * 73,710.5 < 0.0088 of
// N / D; adding 1/32 rounds once more, by at most 0.0039 (half the float
// spacing below 131,072). The estimate thus lies between N / D + 0.018 and
// N / D + 0.045: above the exact quotient and less than one above it, so
// its integer part is the rounded period q or q + 1, and q + 1 exactly when
// N - (q + 1) * D is negative. That one remainder check makes the result
// exact for every input; N, D and the products stay below 2^31.
inline constexpr float kEstimateLift = 1.0f / 32;

struct RetuneTables {
  // The rate of each sample whose notes are retuned; 0 for those that keep
  // their notes: sample 0 and every sample at base_freq.
  alignas(64) std::array<std::int32_t, kSampleTableSize> rate{};
};

// REQUIRES: rate.active
RetuneTables retune_tables(const RateConversion& rate);

// The samples whose notes are retuned, in rising order.
struct RatedSamples {
  std::array<int, kMaxSampleNumber> numbers{};
  int count = 0;
};

RatedSamples rated_samples(const RetuneTables& tables);

// The vector walks count notes per sample in vector lanes: a lane adds, to
// the counter of the sample it remembers, kNoteWeight for a retuned note
// plus kClampedLowWeight or kClampedHighWeight when a limit changed it, so a
// counter holds three counts in fields of ten bits. A walk empties its
// counters into the report at least every kRowsBetweenEmptying slot rows,
// in which a lane adds at most four weights, so no field passes 1023.
inline constexpr std::int32_t kNoteWeight = 1;
inline constexpr std::int32_t kClampedLowWeight = 1 << 10;
inline constexpr std::int32_t kClampedHighWeight = 1 << 20;
inline constexpr std::size_t kRowsBetweenEmptying = 255;

// Adds the three counts of each lane's counter to `counts`.
void add_weights(std::span<const std::int32_t> lanes, SampleRetuneCounts* counts);

// Sets out_of_limits from the samples' clamp counts.
void set_out_of_limits(RetuneReport* report);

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

#endif  // VANDREL_TRANSFORMS_KERNELS_RETUNE_LANES_H_
