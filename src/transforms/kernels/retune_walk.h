// The vector retuning walk, written once for every instruction set: a
// template over one set's primitives, each grid row taken as slots of the
// set's lanes (one lane per channel), every cell of a slot retuned at once.
// Gives the reference walk's image and report; retune_lanes.h says why the
// division is exact and how the lanes count.
//
// A file compiles these templates for one set: it defines VANDREL_WALK as
// the set's target attribute (transforms/kernels/x86_targets.h), includes this
// header, and instantiates the templates with a struct Set of the set's
// primitives as static members:
//   Ints, Mask                 kLanes 32-bit lanes; a choice of lanes
//   kLanes, kSlotBytes, kMaxSlots, RowSlots, row_slots(channels),
//   load_slot(at, slots, last), store_slot(at, cells, slots, last)
//                              a row's slots, `last` the row's last one
//   load(at), store(at, v)     kLanes values at an address aligned as Ints
//   splat, zero, add, sub, mul, bit_and, bit_or, min, max (signed lanes)
//   shift_left<bits>(v), shift_right<bits>(v),
//   shift_right_each(v, bits) (32 or more gives 0)
//   negative_ones(v)           -1 in the lanes below 0, 0 in the others
//   equal, greater             lane comparisons, as a Mask
//   odd(v)                     the lanes whose bit 0 is set
//   mask_or, mask_and, mask_andnot(a, b) (not a, and b), any(m)
//   lane_bits(m)               bit l set for each lane l of m
//   select(m, a, b)            a in m's lanes, b in the others
//   compress(m, v, at)         stores m's lanes of v at `at`, in lane order,
//                              and returns how many; writes kLanes values
//   except(m, v)               v with m's lanes 0
//   add_where(a, m, v)         a + v in m's lanes, a in the others
//   quotient_estimate(n, d)    float(n) / float(d) + kEstimateLift, truncated
//   swap_period_bytes(cells)   bytes 1, 0 and two zeros of each lane
//   RateTables, rate_tables(tables), rate_of(rates, sample)
//                              each lane's rate for sample 0..32 (32: none)
// Include only where VANDREL_X86_KERNELS is 1.
#ifndef VANDREL_TRANSFORMS_KERNELS_RETUNE_WALK_H_
#define VANDREL_TRANSFORMS_KERNELS_RETUNE_WALK_H_

#ifndef VANDREL_WALK
#error "define VANDREL_WALK as the instruction set's target attribute first"
#endif
// For the small steps of the inner loop, which must not become calls.
#define VANDREL_WALK_STEP VANDREL_WALK __attribute__((always_inline)) inline

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "module/module_image.h"
#include "module/module_layout.h"
#include "module/pattern_grid.h"
#include "orders/conversion_orders.h"
#include "transforms/kernels/retune_lanes.h"
#include "transforms/periods_table_fit.h"
#include "transforms/retune_periods.h"

namespace vandrel::retune_walk {

// A cell as one lane, b0 its lowest byte: the sample number's bits 7..4 in
// b0's high nibble and bits 3..0 in b2's; the period's bits 11..8 in b0's
// low nibble and bits 7..0 in b1. swap_period_bytes takes the period bytes
// to an integer and back.
inline constexpr std::int32_t kSampleHighBits = 0xF0;
inline constexpr int kSampleLowShift = 20;  // b2's high nibble to bits 3..0
inline constexpr std::int32_t kSampleLowBits = 0x0F;
inline constexpr std::int32_t kPeriodBits = 0x0FFF;  // after swap_period_bytes
// A cell's bits other than the period's.
inline constexpr std::int32_t kAllButPeriod = static_cast<std::int32_t>(0xFFFF00F0u);

// The sample number each lane of `cells` names, 0..255.
template <class Set>
VANDREL_WALK_STEP typename Set::Ints named_sample(typename Set::Ints cells) {
  const auto high = Set::bit_and(cells, Set::splat(kSampleHighBits));
  const auto low =
      Set::bit_and(Set::template shift_right<kSampleLowShift>(cells), Set::splat(kSampleLowBits));
  return Set::bit_or(high, low);
}

// The retuned periods before clamping (see retune_lanes.h for why the
// estimate is q or q + 1). Lanes with rate 0 give garbage and are never
// used.
template <class Set>
VANDREL_WALK_STEP typename Set::Ints retuned(typename Set::Ints period, typename Set::Ints rate,
                                             typename Set::Ints twice_base) {
  const auto numerator = Set::add(Set::mul(period, twice_base), rate);
  const auto divisor = Set::add(rate, rate);
  const auto guess = Set::quotient_estimate(numerator, divisor);
  const auto remainder = Set::sub(numerator, Set::mul(guess, divisor));
  // Negative exactly when the guess is q + 1: add -1 there.
  return Set::add(guess, Set::negative_ones(remainder));
}

// The samples with a rate, each in every lane, and their counters.
template <class Set>
struct SampleCounters {
  RatedSamples rated;
  typename Set::Ints sample[kMaxSampleNumber];
  typename Set::Ints counter[kMaxSampleNumber];
};

// The walk's constants as vectors.
template <class Set>
struct Constants {
  typename Set::RateTables rates;
  typename Set::Ints twice_base, min_per, max_per;
};

// The notes retuned without a clamp, gathered for the table fit's tally
// (none without one) and handed on a buffer at a time.
template <class Set>
struct HeldNotes {
  static constexpr std::size_t kBuffer = 256;
  TableFitTally* tally = nullptr;
  std::size_t held = 0;
  // Room for a whole slot's lanes beyond the buffer's end.
  alignas(typename Set::Ints) std::array<std::uint32_t, kBuffer + Set::kLanes> keys;
};

// What a walk keeps from its start to its end.
template <class Set>
struct Walk {
  Constants<Set> k;
  SampleCounters<Set> counters;
  HeldNotes<Set> notes;
};

// Clears *report and sets up the walk for `rate`, handing notes to `tally`
// where it is not null.
template <class Set>
VANDREL_WALK void start(const RateConversion& rate, RetuneReport* report, TableFitTally* tally,
                        Walk<Set>& walk) {
  *report = RetuneReport{};
  const RetuneTables tables = retune_tables(rate);
  walk.notes.tally = tally;
  walk.k = {Set::rate_tables(tables), Set::splat(2 * rate.base_freq), Set::splat(rate.min_per),
            Set::splat(rate.max_per)};
  walk.counters.rated = rated_samples(tables);
  for (int i = 0; i < walk.counters.rated.count; ++i) {
    walk.counters.sample[i] = Set::splat(walk.counters.rated.numbers[static_cast<std::size_t>(i)]);
    walk.counters.counter[i] = Set::zero();
  }
}

// What retuning a slot's lanes gives.
template <class Set>
struct Lanes {
  typename Set::Ints cells;         // the new cells
  typename Set::Ints weight;        // each lane's count weight (retune_lanes.h)
  typename Set::Mask first_clamps;  // lanes whose clamp is their sample's first
  typename Set::Ints period, retuned;
};

// Retunes the cells whose lanes remember the samples in `remembered`;
// `unrecorded` has bit s set for each sample s whose first clamp is still
// to be recorded.
template <class Set>
VANDREL_WALK_STEP Lanes<Set> retune_lanes(typename Set::Ints cells, typename Set::Ints remembered,
                                          const Constants<Set>& k, std::uint32_t unrecorded) {
  const auto zero = Set::zero();
  const auto period = Set::bit_and(Set::swap_period_bytes(cells), Set::splat(kPeriodBits));
  // Numbers above 31 look up entry 32, which has no rate.
  const auto rate = Set::rate_of(
      k.rates, Set::min(remembered, Set::splat(static_cast<std::int32_t>(kSampleTableSize))));
  const auto kept = Set::mask_or(Set::equal(period, zero), Set::equal(rate, zero));

  const auto exact = retuned<Set>(period, rate, k.twice_base);
  const auto low = Set::mask_andnot(kept, Set::greater(k.min_per, exact));
  const auto high = Set::mask_andnot(kept, Set::greater(exact, k.max_per));
  const auto written = Set::min(Set::max(exact, k.min_per), k.max_per);
  const auto with_period =
      Set::bit_or(Set::bit_and(cells, Set::splat(kAllButPeriod)), Set::swap_period_bytes(written));

  auto weight = Set::except(kept, Set::splat(kNoteWeight));
  weight = Set::add_where(weight, low, Set::splat(kClampedLowWeight));
  weight = Set::add_where(weight, high, Set::splat(kClampedHighWeight));
  const auto unrecorded_sample = Set::odd(
      Set::shift_right_each(Set::splat(static_cast<std::int32_t>(unrecorded)), remembered));
  const auto first_clamps = Set::mask_and(Set::mask_or(low, high), unrecorded_sample);
  return {Set::select(kept, cells, with_period), weight, first_clamps, period, exact};
}

// Adds each lane's weight to the counters of the sample it remembers.
template <class Set>
VANDREL_WALK_STEP void count(const Lanes<Set>& lanes, typename Set::Ints remembered,
                             SampleCounters<Set>& counters) {
  for (int i = 0; i < counters.rated.count; ++i) {
    counters.counter[i] = Set::add_where(counters.counter[i],
                                         Set::equal(remembered, counters.sample[i]), lanes.weight);
  }
}

// Adds the counters' fields to the report and clears them.
template <class Set>
VANDREL_WALK void empty(SampleCounters<Set>& counters, RetuneReport* report) {
  for (int i = 0; i < counters.rated.count; ++i) {
    alignas(typename Set::Ints) std::array<std::int32_t, Set::kLanes> lanes;
    Set::store(lanes.data(), counters.counter[i]);
    const int sample = counters.rated.numbers[static_cast<std::size_t>(i)];
    add_weights(lanes, &report->samples[static_cast<std::size_t>(sample)]);
    counters.counter[i] = Set::zero();
  }
}

// Records the first clamps among the lanes, in lane order, which is
// storage order; lane l holds grid row first_row + l / row_lanes, channel
// first_channel + l % row_lanes.
template <class Set>
VANDREL_WALK void record_first_clamps(const Lanes<Set>& lanes, typename Set::Ints remembered,
                                      std::size_t first_row, int first_channel, int row_lanes,
                                      FirstClamps& first, RetuneReport* report) {
  alignas(typename Set::Ints) std::array<std::int32_t, Set::kLanes> sample, period, retuned;
  Set::store(sample.data(), remembered);
  Set::store(period.data(), lanes.period);
  Set::store(retuned.data(), lanes.retuned);
  const std::uint32_t flagged = Set::lane_bits(lanes.first_clamps);
  for (int lane = 0; lane < Set::kLanes; ++lane) {
    if ((flagged >> lane & 1u) == 0) continue;
    const auto l = static_cast<std::size_t>(lane);
    first.record(report, sample[l], first_row + static_cast<std::size_t>(lane / row_lanes),
                 first_channel + lane % row_lanes, period[l], retuned[l]);
  }
}

// Hands the held notes to the tally.
template <class Set>
VANDREL_WALK void hand_on_notes(HeldNotes<Set>& notes) {
  notes.tally->add(std::span(notes.keys).first(notes.held));
  notes.held = 0;
}

// Holds the notes of the lanes retuned without a clamp, in lane order.
template <class Set>
VANDREL_WALK_STEP void hold_notes(const Lanes<Set>& lanes, typename Set::Ints remembered,
                                  HeldNotes<Set>& notes) {
  const auto unclamped = Set::equal(lanes.weight, Set::splat(kNoteWeight));
  const auto keys =
      Set::bit_or(Set::template shift_left<kNotePeriodBits>(remembered), lanes.period);
  notes.held += static_cast<std::size_t>(Set::compress(unclamped, keys, &notes.keys[notes.held]));
  if (notes.held >= HeldNotes<Set>::kBuffer) hand_on_notes<Set>(notes);
}

// Counts the retuned lanes of a slot whose lanes remember `remembered`,
// holds those not clamped for the tally, and records their first clamps
// (lanes placed as in record_first_clamps).
template <class Set>
VANDREL_WALK_STEP void tally(const Lanes<Set>& lanes, typename Set::Ints remembered,
                             std::size_t first_row, int first_channel, int row_lanes,
                             Walk<Set>& walk, FirstClamps& first, RetuneReport* report) {
  count<Set>(lanes, remembered, walk.counters);
  if (walk.notes.tally != nullptr) hold_notes<Set>(lanes, remembered, walk.notes);
  if (Set::any(lanes.first_clamps)) {
    record_first_clamps<Set>(lanes, remembered, first_row, first_channel, row_lanes, first, report);
  }
}

// The walk for rows of kSlots slots, the last masked to the row; the slot
// count fixed when compiling keeps each slot's remembered samples in a
// register.
template <class Set, int kSlots>
VANDREL_WALK void retune_rows(ModuleImage& image, const ModuleLayout& layout,
                              const typename Set::RowSlots& slots, Walk<Set>& walk,
                              RetuneReport* report) {
  typename Set::Ints remembered[kSlots];
  for (auto& samples : remembered) samples = Set::zero();
  FirstClamps first;
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), row_size(layout)).data();
#pragma GCC unroll 4  // the most slots a row has
    for (int slot = 0; slot < kSlots; ++slot) {
      const bool last = slot + 1 == kSlots;
      std::uint8_t* at = cells + slot * Set::kSlotBytes;
      const auto before = Set::load_slot(at, slots, last);
      const auto sample = named_sample<Set>(before);
      remembered[slot] = Set::select(Set::equal(sample, Set::zero()), remembered[slot], sample);
      const Lanes<Set> result =
          retune_lanes<Set>(before, remembered[slot], walk.k, first.unrecorded());
      Set::store_slot(at, result.cells, slots, last);
      tally<Set>(result, remembered[slot], row, slot * Set::kLanes, Set::kLanes, walk, first,
                 report);
    }
    // kSlots weights per row and lane at most.
    if ((row + 1) % kRowsBetweenEmptying == 0) empty<Set>(walk.counters, report);
  }
  empty<Set>(walk.counters, report);
}

// Ends the walk: the notes still held go to the tally, and the report
// tells whether any note was clamped.
template <class Set>
VANDREL_WALK void finish(Walk<Set>& walk, RetuneReport* report) {
  if (walk.notes.tally != nullptr) hand_on_notes<Set>(walk.notes);
  set_out_of_limits(report);
}

// Runs retune_rows for the slot count of the layout's rows, kSlots or more.
template <class Set, int kSlots = 1>
VANDREL_WALK_STEP void retune_slots(ModuleImage& image, const ModuleLayout& layout,
                                    const typename Set::RowSlots& slots, Walk<Set>& walk,
                                    RetuneReport* report) {
  if constexpr (kSlots < Set::kMaxSlots) {
    if (slots.count > kSlots) {
      return retune_slots<Set, kSlots + 1>(image, layout, slots, walk, report);
    }
  }
  retune_rows<Set, kSlots>(image, layout, slots, walk, report);
}

// The whole walk: four-channel rows by `four_channels`, which takes several
// rows to a slot, others by retune_slots.
template <class Set>
VANDREL_WALK void retune(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                         RetuneReport* report, TableFitTally* tally,
                         void (*four_channels)(ModuleImage&, const ModuleLayout&, Walk<Set>&,
                                               RetuneReport*)) {
  Walk<Set> walk;
  start<Set>(rate, report, tally, walk);
  if (layout.channels == 4) {
    four_channels(image, layout, walk, report);
  } else {
    retune_slots<Set>(image, layout, Set::row_slots(layout.channels), walk, report);
  }
  finish<Set>(walk, report);
}

// The retuned period before clamping of each note, kLanes at a time.
template <class Set>
VANDREL_WALK void periods_at_rate(std::span<const std::int32_t> periods, std::int32_t rate,
                                  std::int32_t base_freq, std::span<std::int32_t> out) {
  const auto rates = Set::splat(rate);
  const auto twice_base = Set::splat(2 * base_freq);
  for (std::size_t at = 0; at < periods.size(); at += Set::kLanes) {
    // The last few notes go through a full vector padded with period 1.
    alignas(typename Set::Ints) std::array<std::int32_t, Set::kLanes> in, result;
    in.fill(1);
    const std::size_t count = std::min<std::size_t>(Set::kLanes, periods.size() - at);
    std::copy_n(periods.begin() + static_cast<std::ptrdiff_t>(at), count, in.begin());
    Set::store(result.data(), retuned<Set>(Set::load(in.data()), rates, twice_base));
    std::copy_n(result.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace vandrel::retune_walk

#endif  // VANDREL_TRANSFORMS_KERNELS_RETUNE_WALK_H_
