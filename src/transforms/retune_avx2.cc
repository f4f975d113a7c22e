// The retuning walk with AVX2: each grid row in slots of eight cells (eight
// channels), every cell of a slot retuned at once; the last slot of a row
// may hold fewer. Four-channel modules go two rows to a slot. Gives the
// reference walk's image and report.
#include "transforms/transform_kernels.h"

#if VANDREL_X86_KERNELS

#include <algorithm>
#include <array>

#include "transforms/avx2_slots.h"
#include "transforms/retune_lanes.h"

namespace vandrel {
namespace {

using avx2::kLanes;

// The rates of samples 0..31 (at most 50,000, so 16 bits), split into low and high
// bytes, sixteen samples to a table, for byte shuffles (which this walk
// prefers to lane permutes: on some processors those take one port twice as
// long).
struct RateTables {
  __m256i low[2], high[2];  // [0]: samples 0..15, [1]: 16..31, in both halves
};

VANDREL_AVX2 RateTables rate_tables(const RetuneTables& tables) {
  alignas(16) std::array<std::uint8_t, 16> bytes[2][2];
  for (std::size_t sample = 0; sample < kSampleTableSize; ++sample) {
    const auto rate = static_cast<std::uint16_t>(tables.rate[sample]);
    bytes[0][sample / 16][sample % 16] = static_cast<std::uint8_t>(rate & 0xFF);
    bytes[1][sample / 16][sample % 16] = static_cast<std::uint8_t>(rate >> 8);
  }
  RateTables rates;
  for (int half = 0; half < 2; ++half) {
    rates.low[half] = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[0][half].data())));
    rates.high[half] = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[1][half].data())));
  }
  return rates;
}

// The rates one table pair gives for byte shuffles placing the low byte at
// byte 0 and the high byte at byte 1 of each lane.
VANDREL_AVX2_STEP __m256 rate_in(const RateTables& rates, int half, __m256i to_low, __m256i to_high) {
  return _mm256_castsi256_ps(_mm256_or_si256(_mm256_shuffle_epi8(rates.low[half], to_low),
                                             _mm256_shuffle_epi8(rates.high[half], to_high)));
}

// Each lane's rate for the sample at bits 0..4 of `sample` (0..32; 32
// gives sample 0's, which is 0): bits 0..3 pick a byte of each table, bit 4
// the table. Shuffle bytes with bit 7 set give 0.
VANDREL_AVX2_STEP __m256i rate_of(const RateTables& rates, __m256i sample) {
  const __m256i within = _mm256_and_si256(sample, _mm256_set1_epi32(15));
  const __m256i to_low = _mm256_or_si256(within, _mm256_set1_epi32(static_cast<int>(0x80808000u)));
  const __m256i to_high =
      _mm256_or_si256(_mm256_slli_epi32(within, 8), _mm256_set1_epi32(static_cast<int>(0x80800080u)));
  const __m256 bit4 = _mm256_castsi256_ps(_mm256_slli_epi32(sample, 27));
  return _mm256_castps_si256(_mm256_blendv_ps(rate_in(rates, 0, to_low, to_high),
                                              rate_in(rates, 1, to_low, to_high), bit4));
}

// The retuned periods of eight notes before clamping (see retune_lanes.h
// for why the estimate is q or q + 1). Lanes with rate 0 give garbage and
// are never used.
VANDREL_AVX2_STEP __m256i retuned(__m256i period, __m256i rate, __m256i twice_base) {
  const __m256i numerator = _mm256_add_epi32(_mm256_mullo_epi32(period, twice_base), rate);
  const __m256i divisor = _mm256_add_epi32(rate, rate);
  const __m256 estimate =
      _mm256_add_ps(_mm256_div_ps(_mm256_cvtepi32_ps(numerator), _mm256_cvtepi32_ps(divisor)),
                    _mm256_set1_ps(kEstimateLift));
  const __m256i guess = _mm256_cvttps_epi32(estimate);
  const __m256i remainder = _mm256_sub_epi32(numerator, _mm256_mullo_epi32(guess, divisor));
  // Negative exactly when the guess is q + 1: add -1 there.
  return _mm256_add_epi32(guess, _mm256_cmpgt_epi32(_mm256_setzero_si256(), remainder));
}

// Within each four-byte cell: bytes 1, 0 and two zeros, which takes the
// period's bytes (b0 low nibble: bits 11..8, b1: bits 7..0) to an integer,
// and an integer 0..4095 back to the period's bytes.
VANDREL_AVX2_STEP __m256i swap_period_bytes(__m256i cells) {
  const __m256i order = _mm256_setr_epi8(1, 0, -1, -1, 5, 4, -1, -1, 9, 8, -1, -1, 13, 12, -1, -1,
                                         1, 0, -1, -1, 5, 4, -1, -1, 9, 8, -1, -1, 13, 12, -1, -1);
  return _mm256_shuffle_epi8(cells, order);
}

// The sample number a cell names: bits 7..4 in b0's high nibble, bits 3..0
// in b2's.
VANDREL_AVX2_STEP __m256i named_sample(__m256i cells) {
  return _mm256_or_si256(_mm256_and_si256(cells, _mm256_set1_epi32(0xF0)),
                         _mm256_and_si256(_mm256_srli_epi32(cells, 20), _mm256_set1_epi32(0x0F)));
}

// The samples with a rate, each in every lane, and their counters.
struct SampleCounters {
  __m256i sample[kMaxSampleNumber];
  __m256i counter[kMaxSampleNumber];
  int count;
};

VANDREL_AVX2 SampleCounters sample_counters(const RetuneTables& tables) {
  const RatedSamples rated = rated_samples(tables);
  SampleCounters counters;
  counters.count = rated.count;
  for (int i = 0; i < rated.count; ++i) {
    counters.sample[i] = _mm256_set1_epi32(rated.numbers[static_cast<std::size_t>(i)]);
    counters.counter[i] = _mm256_setzero_si256();
  }
  return counters;
}

// The walk's constants as vectors.
struct Constants {
  RateTables rates;
  __m256i twice_base, min_per, max_per;
};

// What retuning eight cells gives.
struct Lanes {
  __m256i cells;         // the new cells
  __m256i weight;        // each lane's count weight (retune_lanes.h)
  __m256i first_clamps;  // lanes whose clamp is their sample's first
  __m256i period, retuned;
};

// Retunes eight cells whose lanes remember the samples in `remembered`;
// `unrecorded` has bit s set for each sample s whose first clamp is still
// to be recorded.
VANDREL_AVX2_STEP Lanes retune_lanes(__m256i cells, __m256i remembered, const Constants& k,
                                     std::uint32_t unrecorded) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i period = _mm256_and_si256(swap_period_bytes(cells), _mm256_set1_epi32(0x0FFF));
  // Numbers above 31 look up entry 32 & 31 = 0, which has no rate.
  const __m256i rate = rate_of(k.rates, _mm256_min_epu32(remembered, _mm256_set1_epi32(32)));
  const __m256i kept = _mm256_or_si256(_mm256_cmpeq_epi32(period, zero), _mm256_cmpeq_epi32(rate, zero));

  const __m256i exact = retuned(period, rate, k.twice_base);
  const __m256i low = _mm256_andnot_si256(kept, _mm256_cmpgt_epi32(k.min_per, exact));
  const __m256i high = _mm256_andnot_si256(kept, _mm256_cmpgt_epi32(exact, k.max_per));
  const __m256i written = _mm256_min_epi32(_mm256_max_epi32(exact, k.min_per), k.max_per);
  const __m256i with_period = _mm256_or_si256(
      _mm256_and_si256(cells, _mm256_set1_epi32(static_cast<int>(0xFFFF00F0u))),
      swap_period_bytes(written));

  const __m256i weight = _mm256_or_si256(
      _mm256_andnot_si256(kept, _mm256_set1_epi32(kNoteWeight)),
      _mm256_or_si256(_mm256_and_si256(low, _mm256_set1_epi32(kClampedLowWeight)),
                      _mm256_and_si256(high, _mm256_set1_epi32(kClampedHighWeight))));
  const __m256i unrecorded_bit = _mm256_slli_epi32(
      _mm256_srlv_epi32(_mm256_set1_epi32(static_cast<int>(unrecorded)), remembered), 31);
  const __m256i first_clamps =
      _mm256_and_si256(_mm256_or_si256(low, high), _mm256_srai_epi32(unrecorded_bit, 31));
  return {_mm256_blendv_epi8(with_period, cells, kept), weight, first_clamps, period, exact};
}

// Adds each lane's weight to the counters of the sample it remembers.
VANDREL_AVX2_STEP void count(const Lanes& lanes, __m256i remembered, SampleCounters& counters) {
  for (int i = 0; i < counters.count; ++i) {
    const __m256i mine = _mm256_cmpeq_epi32(remembered, counters.sample[i]);
    counters.counter[i] = _mm256_add_epi32(counters.counter[i], _mm256_and_si256(mine, lanes.weight));
  }
}

// Adds the counters' fields to the report and clears them.
VANDREL_AVX2 void empty(SampleCounters& counters, RetuneReport* report) {
  for (int i = 0; i < counters.count; ++i) {
    alignas(32) std::array<std::int32_t, kLanes> lanes;
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.data()), counters.counter[i]);
    add_weights(lanes, &report->samples[static_cast<std::size_t>(_mm256_cvtsi256_si32(counters.sample[i]))]);
    counters.counter[i] = _mm256_setzero_si256();
  }
}

// Records the first clamps among the lanes, in lane order, which is
// storage order; lane l holds grid row first_row + l / row_lanes, channel
// first_channel + l % row_lanes.
VANDREL_AVX2 void record_first_clamps(const Lanes& lanes, __m256i remembered, std::size_t first_row,
                                      int first_channel, int row_lanes, FirstClamps& first,
                                      RetuneReport* report) {
  alignas(32) std::array<std::int32_t, kLanes> flagged, sample, period, retuned;
  _mm256_store_si256(reinterpret_cast<__m256i*>(flagged.data()), lanes.first_clamps);
  _mm256_store_si256(reinterpret_cast<__m256i*>(sample.data()), remembered);
  _mm256_store_si256(reinterpret_cast<__m256i*>(period.data()), lanes.period);
  _mm256_store_si256(reinterpret_cast<__m256i*>(retuned.data()), lanes.retuned);
  for (int lane = 0; lane < kLanes; ++lane) {
    const auto l = static_cast<std::size_t>(lane);
    if (flagged[l] == 0) continue;
    first.record(report, sample[l], first_row + static_cast<std::size_t>(lane / row_lanes),
                 first_channel + lane % row_lanes, period[l], retuned[l]);
  }
}

// The walk for rows of kSlots slots, the last with slots.tail_lanes cells;
// the slot count fixed when compiling keeps each slot's remembered samples
// in a register.
template <int kSlots>
VANDREL_AVX2 void retune_rows(ModuleImage& image, const ModuleLayout& layout, const Constants& k,
                              const avx2::RowSlots& slots, SampleCounters& counters,
                              RetuneReport* report) {
  __m256i remembered[kSlots];
  for (__m256i& samples : remembered) samples = _mm256_setzero_si256();
  FirstClamps first;
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), row_size(layout)).data();
#pragma GCC unroll 4
    for (int slot = 0; slot < kSlots; ++slot) {
      const int lanes = slot + 1 < kSlots ? kLanes : slots.tail_lanes;
      std::uint8_t* at = cells + slot * avx2::kSlotBytes;
      const __m256i before = avx2::load_slot(at, lanes, slots);
      const __m256i sample = named_sample(before);
      remembered[slot] = _mm256_blendv_epi8(sample, remembered[slot],
                                            _mm256_cmpeq_epi32(sample, _mm256_setzero_si256()));
      const Lanes result = retune_lanes(before, remembered[slot], k, first.unrecorded());
      avx2::store_slot(at, result.cells, lanes);
      count(result, remembered[slot], counters);
      if (!_mm256_testz_si256(result.first_clamps, result.first_clamps)) {
        record_first_clamps(result, remembered[slot], row, slot * kLanes, kLanes, first, report);
      }
    }
    // kSlots weights per row and lane at most.
    if ((row + 1) % kRowsBetweenEmptying == 0) empty(counters, report);
  }
  empty(counters, report);
}

// The walk for four channels: rows r and r + 1 fill one slot, lanes 0..3 and
// 4..7. A channel of row r + 1 that names no sample remembers what the
// same channel of row r left, so the slot takes its remembered samples in
// two steps: the low half from the rows before, then the high half from
// the low half.
VANDREL_AVX2 void retune_row_pairs(ModuleImage& image, const ModuleLayout& layout,
                                   const Constants& k, SampleCounters& counters,
                                   RetuneReport* report) {
  constexpr std::size_t kPairBytes = 2 * 4 * kCellSize;
  __m256i remembered = _mm256_setzero_si256();  // the last row's, in both halves
  FirstClamps first;
  for (std::size_t row = 0; row < row_count(layout); row += 2) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), kPairBytes).data();
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
    const __m256i sample = named_sample(before);
    const __m256i unnamed = _mm256_cmpeq_epi32(sample, _mm256_setzero_si256());
    const __m256i first_row = _mm256_blendv_epi8(sample, remembered, unnamed);
    remembered = _mm256_blendv_epi8(sample, _mm256_permute2x128_si256(first_row, first_row, 0x00),
                                    unnamed);
    const Lanes result = retune_lanes(before, remembered, k, first.unrecorded());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells), result.cells);
    count(result, remembered, counters);
    if (!_mm256_testz_si256(result.first_clamps, result.first_clamps)) {
      record_first_clamps(result, remembered, row, 0, 4, first, report);
    }
    remembered = _mm256_permute2x128_si256(remembered, remembered, 0x11);
    // One weight per pair and lane.
    if ((row / 2 + 1) % kRowsBetweenEmptying == 0) empty(counters, report);
  }
  empty(counters, report);
}

}  // namespace

VANDREL_AVX2 void retune_avx2(ModuleImage& image, const ModuleLayout& layout,
                              const RateConversion& rate, RetuneReport* report) {
  *report = RetuneReport{};
  const RetuneTables tables = retune_tables(rate);
  const Constants k = {rate_tables(tables), _mm256_set1_epi32(2 * rate.base_freq),
                       _mm256_set1_epi32(rate.min_per), _mm256_set1_epi32(rate.max_per)};
  SampleCounters counters = sample_counters(tables);
  const avx2::RowSlots slots = avx2::row_slots(layout.channels);
  if (layout.channels == 4) {
    retune_row_pairs(image, layout, k, counters, report);
  } else {
    switch (slots.count) {
      case 1: retune_rows<1>(image, layout, k, slots, counters, report); break;
      case 2: retune_rows<2>(image, layout, k, slots, counters, report); break;
      case 3: retune_rows<3>(image, layout, k, slots, counters, report); break;
      default: retune_rows<4>(image, layout, k, slots, counters, report); break;
    }
  }
  set_out_of_limits(report);
}

VANDREL_AVX2 void periods_at_rate_avx2(std::span<const std::int32_t> periods, std::int32_t rate,
                                       std::int32_t base_freq, std::span<std::int32_t> out) {
  const __m256i rates = _mm256_set1_epi32(rate);
  const __m256i twice_base = _mm256_set1_epi32(2 * base_freq);
  for (std::size_t at = 0; at < periods.size(); at += kLanes) {
    // The last few notes go through a full vector padded with period 1.
    alignas(32) std::array<std::int32_t, kLanes> in, result;
    in.fill(1);
    const std::size_t count = std::min<std::size_t>(kLanes, periods.size() - at);
    std::copy_n(periods.begin() + static_cast<std::ptrdiff_t>(at), count, in.begin());
    const __m256i period = _mm256_load_si256(reinterpret_cast<const __m256i*>(in.data()));
    _mm256_store_si256(reinterpret_cast<__m256i*>(result.data()), retuned(period, rates, twice_base));
    std::copy_n(result.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
