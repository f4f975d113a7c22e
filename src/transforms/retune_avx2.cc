// The retuning walk with AVX2: each grid row in slots of eight cells (eight
// channels), every cell of a slot retuned at once; the last slot of a row
// may hold fewer. Gives the reference walk's image and report.
#include "transforms/transform_kernels.h"

#if VANDREL_X86_KERNELS

#include <algorithm>
#include <array>

#include "transforms/avx2_slots.h"
#include "transforms/retune_lanes.h"

namespace vandrel {
namespace {

using avx2::kLanes;

// A 32-entry table of 32-bit values in four vectors of eight.
struct Table {
  __m256i part[kSampleTableSize / kLanes];
};

VANDREL_AVX2 Table load_table(const void* entries) {
  Table table;
  for (std::size_t i = 0; i < kSampleTableSize / kLanes; ++i) {
    table.part[i] = _mm256_loadu_si256(static_cast<const __m256i*>(entries) + i);
  }
  return table;
}

// Each lane's entry at bits 0..4 of its index: bits 0..2 pick within a
// vector of eight, bits 3 and 4 pick the vector.
VANDREL_AVX2 __m256 entry_of(__m256i part, __m256i index) {
  return _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(part, index));
}

VANDREL_AVX2 __m256i look_up(const Table& table, __m256i index) {
  const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(index, 28));
  const __m256 bit4 = _mm256_castsi256_ps(_mm256_slli_epi32(index, 27));
  const __m256 low = _mm256_blendv_ps(entry_of(table.part[0], index), entry_of(table.part[1], index), bit3);
  const __m256 high = _mm256_blendv_ps(entry_of(table.part[2], index), entry_of(table.part[3], index), bit3);
  return _mm256_castps_si256(_mm256_blendv_ps(low, high, bit4));
}

// The retuned periods of eight notes before clamping. The estimate
// base_freq * P / rate + 1/2 in float lies within 0.014 of the exact value
// (P * ratio carries at most three float roundings of 2^-24 on a value
// below 73,711, adding 1/2 one more), so its integer part is the rounded
// quotient q or q +- 1; the remainder of the integer rule's division then
// shows which: negative when one too high, at least the divisor when one
// too low.
VANDREL_AVX2 __m256i retuned(__m256i period, __m256i rate, __m256 ratio, __m256i twice_base) {
  const __m256 estimate =
      _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(period), ratio), _mm256_set1_ps(0.5f));
  const __m256i guess = _mm256_cvttps_epi32(estimate);
  const __m256i numerator = _mm256_add_epi32(_mm256_mullo_epi32(period, twice_base), rate);
  const __m256i divisor = _mm256_add_epi32(rate, rate);
  const __m256i remainder = _mm256_sub_epi32(numerator, _mm256_mullo_epi32(guess, divisor));
  const __m256i too_high = _mm256_cmpgt_epi32(_mm256_setzero_si256(), remainder);
  const __m256i too_low =
      _mm256_cmpgt_epi32(remainder, _mm256_sub_epi32(divisor, _mm256_set1_epi32(1)));
  return _mm256_sub_epi32(_mm256_add_epi32(guess, too_high), too_low);
}

// Within each four-byte cell: bytes 1, 0 and two zeros, which takes the
// period's bytes (b0 low nibble: bits 11..8, b1: bits 7..0) to an integer,
// and an integer 0..4095 back to the period's bytes.
VANDREL_AVX2 __m256i swap_period_bytes(__m256i cells) {
  const __m256i order = _mm256_setr_epi8(1, 0, -1, -1, 5, 4, -1, -1, 9, 8, -1, -1, 13, 12, -1, -1,
                                         1, 0, -1, -1, 5, 4, -1, -1, 9, 8, -1, -1, 13, 12, -1, -1);
  return _mm256_shuffle_epi8(cells, order);
}

// The walk's constants as vectors.
struct Constants {
  Table rate, ratio;
  __m256i twice_base, min_per, max_per;
};

VANDREL_AVX2 Constants constants(const RateConversion& rate, const RetuneTables& tables) {
  return {load_table(tables.rate.data()), load_table(tables.ratio.data()),
          _mm256_set1_epi32(2 * rate.base_freq), _mm256_set1_epi32(rate.min_per),
          _mm256_set1_epi32(rate.max_per)};
}

// What one slot of a row gives: its new cells and each lane's tally bin.
struct SlotResult {
  __m256i cells;
  __m256i bins;
  __m256i first_clamps;  // lanes whose clamp is their sample's first
  __m256i period, retuned;
};

// One slot: `remembered` holds each lane's last sample named and is
// updated; `unrecorded` has bit s set for each sample s whose first clamp
// is still to be recorded.
VANDREL_AVX2 SlotResult retune_slot(__m256i cells, __m256i& remembered, const Constants& k,
                                    std::uint32_t unrecorded) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i period = _mm256_and_si256(swap_period_bytes(cells), _mm256_set1_epi32(0x0FFF));
  // Sample number: bits 7..4 in b0's high nibble, bits 3..0 in b2's.
  const __m256i sample =
      _mm256_or_si256(_mm256_and_si256(cells, _mm256_set1_epi32(0xF0)),
                      _mm256_and_si256(_mm256_srli_epi32(cells, 20), _mm256_set1_epi32(0x0F)));
  remembered = _mm256_blendv_epi8(sample, remembered, _mm256_cmpeq_epi32(sample, zero));

  const __m256i rate = look_up(k.rate, remembered);
  const __m256 ratio = _mm256_castsi256_ps(look_up(k.ratio, remembered));
  // Retuned: a note, of a sample 1..31 that has a rate other than base_freq.
  const __m256i kept = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi32(period, zero), _mm256_cmpeq_epi32(rate, zero)),
      _mm256_cmpgt_epi32(remembered, _mm256_set1_epi32(kMaxSampleNumber)));

  const __m256i exact = retuned(period, rate, ratio, k.twice_base);
  const __m256i low = _mm256_andnot_si256(kept, _mm256_cmpgt_epi32(k.min_per, exact));
  const __m256i high = _mm256_andnot_si256(kept, _mm256_cmpgt_epi32(exact, k.max_per));
  const __m256i written = _mm256_min_epi32(_mm256_max_epi32(exact, k.min_per), k.max_per);
  const __m256i with_period = _mm256_or_si256(
      _mm256_and_si256(cells, _mm256_set1_epi32(static_cast<int>(0xFFFF00F0u))),
      swap_period_bytes(written));

  const __m256i bins = _mm256_andnot_si256(
      kept, _mm256_or_si256(remembered,
                            _mm256_or_si256(_mm256_and_si256(low, _mm256_set1_epi32(kClampedLow)),
                                            _mm256_and_si256(high, _mm256_set1_epi32(kClampedHigh)))));
  const __m256i unrecorded_bit = _mm256_and_si256(
      _mm256_srlv_epi32(_mm256_set1_epi32(static_cast<int>(unrecorded)), remembered),
      _mm256_set1_epi32(1));
  const __m256i first_clamps =
      _mm256_and_si256(_mm256_or_si256(low, high), _mm256_cmpeq_epi32(unrecorded_bit, _mm256_set1_epi32(1)));
  return {_mm256_blendv_epi8(with_period, cells, kept), bins, first_clamps, period, exact};
}

// Records the first clamps the slot at (row, first_channel) holds, in lane
// order, which is storage order.
VANDREL_AVX2 void record_first_clamps(const SlotResult& slot, __m256i remembered, std::size_t row,
                                      int first_channel, FirstClamps& first, RetuneReport* report) {
  alignas(32) std::array<std::int32_t, kLanes> flagged, sample, period, retuned;
  _mm256_store_si256(reinterpret_cast<__m256i*>(flagged.data()), slot.first_clamps);
  _mm256_store_si256(reinterpret_cast<__m256i*>(sample.data()), remembered);
  _mm256_store_si256(reinterpret_cast<__m256i*>(period.data()), slot.period);
  _mm256_store_si256(reinterpret_cast<__m256i*>(retuned.data()), slot.retuned);
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    if (flagged[lane] == 0) continue;
    first.record(report, sample[lane], row, first_channel + static_cast<int>(lane), period[lane],
                 retuned[lane]);
  }
}

}  // namespace

VANDREL_AVX2 void retune_avx2(ModuleImage& image, const ModuleLayout& layout,
                              const RateConversion& rate, RetuneReport* report) {
  *report = RetuneReport{};
  const Constants k = constants(rate, retune_tables(rate));
  const avx2::RowSlots slots = avx2::row_slots(layout);
  __m256i remembered[avx2::kMaxSlots];
  for (__m256i& samples : remembered) samples = _mm256_setzero_si256();
  LaneTally<kLanes> tally;
  FirstClamps first;

  for (std::size_t row = 0; row < row_count(layout); ++row) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), row_size(layout)).data();
    for (int slot = 0; slot < slots.count; ++slot) {
      const int lanes = slots.lanes(slot);
      std::uint8_t* at = cells + slot * avx2::kSlotBytes;
      __m256i& slot_samples = remembered[slot];
      const SlotResult result = retune_slot(avx2::load_slot(at, lanes, slots), slot_samples, k,
                                            first.unrecorded());
      avx2::store_slot(at, result.cells, lanes);
      alignas(32) std::array<std::int32_t, kLanes> bins;
      _mm256_store_si256(reinterpret_cast<__m256i*>(bins.data()), result.bins);
      tally.count(bins);
      if (!_mm256_testz_si256(result.first_clamps, result.first_clamps)) {
        record_first_clamps(result, slot_samples, row, slot * kLanes, first, report);
      }
    }
  }
  tally.add_to(report);
}

VANDREL_AVX2 void periods_at_rate_avx2(std::span<const std::int32_t> periods, std::int32_t rate,
                                       std::int32_t base_freq, std::span<std::int32_t> out) {
  const __m256i rates = _mm256_set1_epi32(rate);
  const __m256 ratio = _mm256_set1_ps(rate_ratio(base_freq, rate));
  const __m256i twice_base = _mm256_set1_epi32(2 * base_freq);
  for (std::size_t at = 0; at < periods.size(); at += kLanes) {
    // The last few notes go through a full vector padded with period 1.
    alignas(32) std::array<std::int32_t, kLanes> in, result;
    in.fill(1);
    const std::size_t count = std::min<std::size_t>(kLanes, periods.size() - at);
    std::copy_n(periods.begin() + static_cast<std::ptrdiff_t>(at), count, in.begin());
    const __m256i period = _mm256_load_si256(reinterpret_cast<const __m256i*>(in.data()));
    _mm256_store_si256(reinterpret_cast<__m256i*>(result.data()),
                       retuned(period, rates, ratio, twice_base));
    std::copy_n(result.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
