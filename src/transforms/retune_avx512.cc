// The retuning walk with AVX-512: each grid row in one or two slots of
// sixteen cells (sixteen channels), every cell of a slot retuned at once.
// The same steps as the AVX2 walk, with mask registers for the lane choices
// and a two-source permute for the 32-entry rate table. Gives the reference
// walk's image and report.
#include "transforms/transform_kernels.h"

#if VANDREL_X86_KERNELS

#include <algorithm>
#include <array>

#include "transforms/avx512_slots.h"
#include "transforms/retune_lanes.h"

namespace vandrel {
namespace {

using avx512::kLanes;

// The sample table: 32 entries of 32 bits in two vectors of sixteen.
struct Table {
  __m512i low, high;
};

VANDREL_AVX512 Table load_table(const std::int32_t* entries) {
  return {_mm512_loadu_si512(entries), _mm512_loadu_si512(entries + kLanes)};
}

// Each lane's entry at bits 0..4 of its index.
VANDREL_AVX512_STEP __m512i look_up(const Table& table, __m512i index) {
  return _mm512_permutex2var_epi32(table.low, index, table.high);
}

// The retuned periods of sixteen notes before clamping (see retune_lanes.h
// for why the estimate is q or q + 1). Lanes with rate 0 give garbage and
// are never used.
VANDREL_AVX512_STEP __m512i retuned(__m512i period, __m512i rate, __m512i twice_base) {
  const __m512i numerator = _mm512_add_epi32(_mm512_mullo_epi32(period, twice_base), rate);
  const __m512i divisor = _mm512_add_epi32(rate, rate);
  const __m512 estimate =
      _mm512_add_ps(_mm512_div_ps(_mm512_cvtepi32_ps(numerator), _mm512_cvtepi32_ps(divisor)),
                    _mm512_set1_ps(kEstimateLift));
  const __m512i guess = _mm512_cvttps_epi32(estimate);
  const __m512i remainder = _mm512_sub_epi32(numerator, _mm512_mullo_epi32(guess, divisor));
  const __mmask16 one_too_high = _mm512_cmplt_epi32_mask(remainder, _mm512_setzero_si512());
  return _mm512_mask_sub_epi32(guess, one_too_high, guess, _mm512_set1_epi32(1));
}

// Within each four-byte cell: bytes 1, 0 and two zeros, which takes the
// period's bytes (b0 low nibble: bits 11..8, b1: bits 7..0) to an integer,
// and an integer 0..4095 back to the period's bytes.
VANDREL_AVX512_STEP __m512i swap_period_bytes(__m512i cells) {
  const __m512i order = _mm512_broadcast_i32x4(
      _mm_setr_epi8(1, 0, -1, -1, 5, 4, -1, -1, 9, 8, -1, -1, 13, 12, -1, -1));
  return _mm512_shuffle_epi8(cells, order);
}

// The samples with a rate, each in every lane, and their counters.
struct SampleCounters {
  __m512i sample[kMaxSampleNumber];
  __m512i counter[kMaxSampleNumber];
  int count;
};

VANDREL_AVX512 SampleCounters sample_counters(const RetuneTables& tables) {
  const RatedSamples rated = rated_samples(tables);
  SampleCounters counters;
  counters.count = rated.count;
  for (int i = 0; i < rated.count; ++i) {
    counters.sample[i] = _mm512_set1_epi32(rated.numbers[static_cast<std::size_t>(i)]);
    counters.counter[i] = _mm512_setzero_si512();
  }
  return counters;
}

// The walk's constants as vectors.
struct Constants {
  Table rate;
  __m512i twice_base, min_per, max_per;
};

// What retuning sixteen cells gives.
struct Lanes {
  __m512i cells;            // the new cells
  __m512i weight;           // each lane's count weight (retune_lanes.h)
  __mmask16 first_clamps;   // lanes whose clamp is their sample's first
  __m512i period, retuned;
};

// Retunes sixteen cells whose lanes remember the samples in `remembered`;
// `unrecorded` has bit s set for each sample s whose first clamp is still
// to be recorded.
VANDREL_AVX512_STEP Lanes retune_lanes(__m512i cells, __m512i remembered, const Constants& k,
                                       std::uint32_t unrecorded) {
  const __m512i period = _mm512_and_si512(swap_period_bytes(cells), _mm512_set1_epi32(0x0FFF));
  // Numbers above 31 look up entry 32 & 31 = 0, which has no rate.
  const __m512i rate = look_up(k.rate, _mm512_min_epu32(remembered, _mm512_set1_epi32(32)));
  const __mmask16 retune = _mm512_test_epi32_mask(period, period) & _mm512_test_epi32_mask(rate, rate);

  const __m512i exact = retuned(period, rate, k.twice_base);
  const __mmask16 low = retune & _mm512_cmplt_epi32_mask(exact, k.min_per);
  const __mmask16 high = retune & _mm512_cmpgt_epi32_mask(exact, k.max_per);
  const __m512i written = _mm512_min_epi32(_mm512_max_epi32(exact, k.min_per), k.max_per);
  const __m512i with_period = _mm512_or_si512(
      _mm512_and_si512(cells, _mm512_set1_epi32(static_cast<int>(0xFFFF00F0u))),
      swap_period_bytes(written));

  __m512i weight = _mm512_maskz_mov_epi32(retune, _mm512_set1_epi32(kNoteWeight));
  weight = _mm512_mask_add_epi32(weight, low, weight, _mm512_set1_epi32(kClampedLowWeight));
  weight = _mm512_mask_add_epi32(weight, high, weight, _mm512_set1_epi32(kClampedHighWeight));
  const __mmask16 unrecorded_sample = _mm512_test_epi32_mask(
      _mm512_srlv_epi32(_mm512_set1_epi32(static_cast<int>(unrecorded)), remembered),
      _mm512_set1_epi32(1));
  return {_mm512_mask_blend_epi32(retune, cells, with_period), weight,
          static_cast<__mmask16>((low | high) & unrecorded_sample), period, exact};
}

// Adds each lane's weight to the counters of the sample it remembers.
VANDREL_AVX512_STEP void count(const Lanes& lanes, __m512i remembered, SampleCounters& counters) {
  for (int i = 0; i < counters.count; ++i) {
    const __mmask16 mine = _mm512_cmpeq_epi32_mask(remembered, counters.sample[i]);
    counters.counter[i] = _mm512_mask_add_epi32(counters.counter[i], mine, counters.counter[i], lanes.weight);
  }
}

// Adds the counters' fields to the report and clears them.
VANDREL_AVX512 void empty(SampleCounters& counters, RetuneReport* report) {
  for (int i = 0; i < counters.count; ++i) {
    alignas(64) std::array<std::int32_t, kLanes> lanes;
    _mm512_store_si512(lanes.data(), counters.counter[i]);
    add_weights(lanes, &report->samples[static_cast<std::size_t>(_mm512_cvtsi512_si32(counters.sample[i]))]);
    counters.counter[i] = _mm512_setzero_si512();
  }
}

// Records the first clamps the slot at (row, first_channel) holds, in lane
// order, which is storage order.
VANDREL_AVX512 void record_first_clamps(const Lanes& lanes, __m512i remembered, std::size_t row,
                                        int first_channel, FirstClamps& first,
                                        RetuneReport* report) {
  alignas(64) std::array<std::int32_t, kLanes> sample, period, retuned;
  _mm512_store_si512(sample.data(), remembered);
  _mm512_store_si512(period.data(), lanes.period);
  _mm512_store_si512(retuned.data(), lanes.retuned);
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    if ((lanes.first_clamps >> lane & 1u) == 0) continue;
    first.record(report, sample[lane], row, first_channel + static_cast<int>(lane), period[lane],
                 retuned[lane]);
  }
}

// The walk for rows of kSlots slots; the slot count fixed when compiling
// keeps each slot's remembered samples in a register.
template <int kSlots>
VANDREL_AVX512 void retune_rows(ModuleImage& image, const ModuleLayout& layout, const Constants& k,
                                const avx512::RowSlots& slots, SampleCounters& counters,
                                RetuneReport* report) {
  __m512i remembered[kSlots];
  for (__m512i& samples : remembered) samples = _mm512_setzero_si512();
  FirstClamps first;
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), row_size(layout)).data();
#pragma GCC unroll 2
    for (int slot = 0; slot < kSlots; ++slot) {
      const __mmask16 lanes = slots.lanes(slot);
      std::uint8_t* at = cells + slot * avx512::kSlotBytes;
      const __m512i before = avx512::load_slot(at, lanes);
      const __m512i sample =
          _mm512_or_si512(_mm512_and_si512(before, _mm512_set1_epi32(0xF0)),
                          _mm512_and_si512(_mm512_srli_epi32(before, 20), _mm512_set1_epi32(0x0F)));
      remembered[slot] =
          _mm512_mask_mov_epi32(remembered[slot], _mm512_test_epi32_mask(sample, sample), sample);
      const Lanes result = retune_lanes(before, remembered[slot], k, first.unrecorded());
      avx512::store_slot(at, result.cells, lanes);
      count(result, remembered[slot], counters);
      if (result.first_clamps != 0) {
        record_first_clamps(result, remembered[slot], row, slot * kLanes, first, report);
      }
    }
    // kSlots weights per row and lane at most.
    if ((row + 1) % kRowsBetweenEmptying == 0) empty(counters, report);
  }
  empty(counters, report);
}

}  // namespace

VANDREL_AVX512 void retune_avx512(ModuleImage& image, const ModuleLayout& layout,
                                  const RateConversion& rate, RetuneReport* report) {
  *report = RetuneReport{};
  const RetuneTables tables = retune_tables(rate);
  const Constants k = {load_table(tables.rate.data()), _mm512_set1_epi32(2 * rate.base_freq),
                       _mm512_set1_epi32(rate.min_per), _mm512_set1_epi32(rate.max_per)};
  SampleCounters counters = sample_counters(tables);
  const avx512::RowSlots slots = avx512::row_slots(layout.channels);
  if (slots.count == 1) {
    retune_rows<1>(image, layout, k, slots, counters, report);
  } else {
    retune_rows<2>(image, layout, k, slots, counters, report);
  }
  set_out_of_limits(report);
}

VANDREL_AVX512 void periods_at_rate_avx512(std::span<const std::int32_t> periods,
                                           std::int32_t rate, std::int32_t base_freq,
                                           std::span<std::int32_t> out) {
  const __m512i rates = _mm512_set1_epi32(rate);
  const __m512i twice_base = _mm512_set1_epi32(2 * base_freq);
  for (std::size_t at = 0; at < periods.size(); at += kLanes) {
    // The last few notes go through a full vector padded with period 1.
    alignas(64) std::array<std::int32_t, kLanes> in, result;
    in.fill(1);
    const std::size_t count = std::min<std::size_t>(kLanes, periods.size() - at);
    std::copy_n(periods.begin() + static_cast<std::ptrdiff_t>(at), count, in.begin());
    _mm512_store_si512(result.data(), retuned(_mm512_load_si512(in.data()), rates, twice_base));
    std::copy_n(result.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
