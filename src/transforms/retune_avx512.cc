// The retuning walk with AVX-512: each grid row in one or two slots of
// sixteen cells (sixteen channels), every cell of a slot retuned at once.
// The same steps as the AVX2 walk, with mask registers for the lane choices
// and a two-source permute for the 32-entry sample tables. Gives the
// reference walk's image and report.
#include "transforms/transform_kernels.h"

// GCC 12's AVX-512 headers start some results as undefined vectors, which
// its own -Wmaybe-uninitialized flags once inlined (fixed in GCC 13).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#if VANDREL_X86_KERNELS

#include <algorithm>
#include <array>

#include "transforms/avx512_slots.h"
#include "transforms/retune_lanes.h"

namespace vandrel {
namespace {

using avx512::kLanes;

// A 32-entry table of 32-bit values in two vectors of sixteen.
struct Table {
  __m512i low, high;
};

VANDREL_AVX512 Table load_table(const void* entries) {
  const auto* values = static_cast<const std::int32_t*>(entries);
  return {_mm512_loadu_si512(values), _mm512_loadu_si512(values + kLanes)};
}

// Each lane's entry at bits 0..4 of its index.
VANDREL_AVX512 __m512i look_up(const Table& table, __m512i index) {
  return _mm512_permutex2var_epi32(table.low, index, table.high);
}

// The retuned periods of sixteen notes before clamping, as the AVX2 walk
// computes them: a float estimate within 0.014 of base_freq * P / rate + 1/2,
// whose integer part is the rounded quotient or one off, set exact by the
// remainder of the integer rule's division.
VANDREL_AVX512 __m512i retuned(__m512i period, __m512i rate, __m512 ratio, __m512i twice_base) {
  const __m512 estimate =
      _mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(period), ratio), _mm512_set1_ps(0.5f));
  const __m512i guess = _mm512_cvttps_epi32(estimate);
  const __m512i numerator = _mm512_add_epi32(_mm512_mullo_epi32(period, twice_base), rate);
  const __m512i divisor = _mm512_add_epi32(rate, rate);
  const __m512i remainder = _mm512_sub_epi32(numerator, _mm512_mullo_epi32(guess, divisor));
  const __m512i one = _mm512_set1_epi32(1);
  const __mmask16 too_high = _mm512_cmplt_epi32_mask(remainder, _mm512_setzero_si512());
  const __mmask16 too_low = _mm512_cmpge_epi32_mask(remainder, divisor);
  const __m512i lowered = _mm512_mask_sub_epi32(guess, too_high, guess, one);
  return _mm512_mask_add_epi32(lowered, too_low, lowered, one);
}

// Within each four-byte cell: bytes 1, 0 and two zeros, which takes the
// period's bytes (b0 low nibble: bits 11..8, b1: bits 7..0) to an integer,
// and an integer 0..4095 back to the period's bytes.
VANDREL_AVX512 __m512i swap_period_bytes(__m512i cells) {
  const __m512i order = _mm512_broadcast_i32x4(
      _mm_setr_epi8(1, 0, -1, -1, 5, 4, -1, -1, 9, 8, -1, -1, 13, 12, -1, -1));
  return _mm512_shuffle_epi8(cells, order);
}

// The walk's constants as vectors.
struct Constants {
  Table rate, ratio;
  __m512i twice_base, min_per, max_per;
};

VANDREL_AVX512 Constants constants(const RateConversion& rate, const RetuneTables& tables) {
  return {load_table(tables.rate.data()), load_table(tables.ratio.data()),
          _mm512_set1_epi32(2 * rate.base_freq), _mm512_set1_epi32(rate.min_per),
          _mm512_set1_epi32(rate.max_per)};
}

// What one slot of a row gives: its new cells and each lane's tally bin.
struct SlotResult {
  __m512i cells;
  __m512i bins;
  __mmask16 first_clamps;  // lanes whose clamp is their sample's first
  __m512i period, retuned;
};

// One slot: `remembered` holds each lane's last sample named and is
// updated; `unrecorded` has bit s set for each sample s whose first clamp
// is still to be recorded.
VANDREL_AVX512 SlotResult retune_slot(__m512i cells, __m512i& remembered, const Constants& k,
                                      std::uint32_t unrecorded) {
  const __m512i period = _mm512_and_si512(swap_period_bytes(cells), _mm512_set1_epi32(0x0FFF));
  // Sample number: bits 7..4 in b0's high nibble, bits 3..0 in b2's.
  const __m512i sample =
      _mm512_or_si512(_mm512_and_si512(cells, _mm512_set1_epi32(0xF0)),
                      _mm512_and_si512(_mm512_srli_epi32(cells, 20), _mm512_set1_epi32(0x0F)));
  remembered = _mm512_mask_mov_epi32(remembered, _mm512_test_epi32_mask(sample, sample), sample);

  const __m512i rate = look_up(k.rate, remembered);
  const __m512 ratio = _mm512_castsi512_ps(look_up(k.ratio, remembered));
  // Retuned: a note, of a sample 1..31 that has a rate other than base_freq.
  const __mmask16 retune = _mm512_test_epi32_mask(period, period) &
                           _mm512_test_epi32_mask(rate, rate) &
                           _mm512_cmple_epi32_mask(remembered, _mm512_set1_epi32(kMaxSampleNumber));

  const __m512i exact = retuned(period, rate, ratio, k.twice_base);
  const __mmask16 low = retune & _mm512_cmplt_epi32_mask(exact, k.min_per);
  const __mmask16 high = retune & _mm512_cmpgt_epi32_mask(exact, k.max_per);
  const __m512i written = _mm512_min_epi32(_mm512_max_epi32(exact, k.min_per), k.max_per);
  const __m512i with_period = _mm512_or_si512(
      _mm512_and_si512(cells, _mm512_set1_epi32(static_cast<int>(0xFFFF00F0u))),
      swap_period_bytes(written));

  __m512i bins = _mm512_mask_or_epi32(remembered, low, remembered, _mm512_set1_epi32(kClampedLow));
  bins = _mm512_mask_or_epi32(bins, high, bins, _mm512_set1_epi32(kClampedHigh));
  const __mmask16 unrecorded_sample = _mm512_test_epi32_mask(
      _mm512_srlv_epi32(_mm512_set1_epi32(static_cast<int>(unrecorded)), remembered),
      _mm512_set1_epi32(1));
  return {_mm512_mask_blend_epi32(retune, cells, with_period), _mm512_maskz_mov_epi32(retune, bins),
          static_cast<__mmask16>((low | high) & unrecorded_sample), period, exact};
}

// Records the first clamps the slot at (row, first_channel) holds, in lane
// order, which is storage order.
VANDREL_AVX512 void record_first_clamps(const SlotResult& slot, __m512i remembered,
                                        std::size_t row, int first_channel, FirstClamps& first,
                                        RetuneReport* report) {
  alignas(64) std::array<std::int32_t, kLanes> sample, period, retuned;
  _mm512_store_si512(sample.data(), remembered);
  _mm512_store_si512(period.data(), slot.period);
  _mm512_store_si512(retuned.data(), slot.retuned);
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    if ((slot.first_clamps >> lane & 1u) == 0) continue;
    first.record(report, sample[lane], row, first_channel + static_cast<int>(lane), period[lane],
                 retuned[lane]);
  }
}

}  // namespace

VANDREL_AVX512 void retune_avx512(ModuleImage& image, const ModuleLayout& layout,
                                  const RateConversion& rate, RetuneReport* report) {
  *report = RetuneReport{};
  const Constants k = constants(rate, retune_tables(rate));
  const avx512::RowSlots slots = avx512::row_slots(layout);
  __m512i remembered[avx512::kMaxSlots] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
  LaneTally<kLanes> tally;
  FirstClamps first;

  for (std::size_t row = 0; row < row_count(layout); ++row) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), row_size(layout)).data();
    for (int slot = 0; slot < slots.count; ++slot) {
      const __mmask16 lanes = slots.lanes(slot);
      std::uint8_t* at = cells + slot * avx512::kSlotBytes;
      __m512i& slot_samples = remembered[slot];
      const SlotResult result =
          retune_slot(avx512::load_slot(at, lanes), slot_samples, k, first.unrecorded());
      avx512::store_slot(at, result.cells, lanes);
      alignas(64) std::array<std::int32_t, kLanes> bins;
      _mm512_store_si512(bins.data(), result.bins);
      tally.count(bins);
      if (result.first_clamps != 0) {
        record_first_clamps(result, slot_samples, row, slot * kLanes, first, report);
      }
    }
  }
  tally.add_to(report);
}

VANDREL_AVX512 void periods_at_rate_avx512(std::span<const std::int32_t> periods,
                                           std::int32_t rate, std::int32_t base_freq,
                                           std::span<std::int32_t> out) {
  const __m512i rates = _mm512_set1_epi32(rate);
  const __m512 ratio = _mm512_set1_ps(rate_ratio(base_freq, rate));
  const __m512i twice_base = _mm512_set1_epi32(2 * base_freq);
  for (std::size_t at = 0; at < periods.size(); at += kLanes) {
    // The last few notes go through a full vector padded with period 1.
    alignas(64) std::array<std::int32_t, kLanes> in, result;
    in.fill(1);
    const std::size_t count = std::min<std::size_t>(kLanes, periods.size() - at);
    std::copy_n(periods.begin() + static_cast<std::ptrdiff_t>(at), count, in.begin());
    _mm512_store_si512(result.data(), retuned(_mm512_load_si512(in.data()), rates, ratio, twice_base));
    std::copy_n(result.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
