// The retuning walk with AVX-512: the walk of transforms/kernels/retune_walk.h in
// one or two slots of sixteen cells (sixteen channels) per row, four rows to
// a slot for four-channel modules, with mask registers for the lane choices
// and a two-source permute for the 32-entry rate table. Gives the reference
// walk's image and report.
#include "transforms/kernels/transform_kernels.h"

#if VANDREL_X86_KERNELS

#include <bit>

#include "transforms/kernels/avx512_slots.h"
#include "transforms/kernels/retune_lanes.h"

#define VANDREL_WALK VANDREL_AVX512
#include "transforms/kernels/retune_walk.h"

namespace vandrel {
namespace {

// The retuning walk's primitives (retune_walk.h) in AVX-512.
struct Avx512 {
  using Ints = __m512i;
  using Mask = __mmask16;
  using RowSlots = avx512::RowSlots;
  static constexpr int kLanes = avx512::kLanes;
  static constexpr int kSlotBytes = avx512::kSlotBytes;
  static constexpr int kMaxSlots = avx512::kMaxSlots;
  static constexpr Mask kAllLanes = 0xFFFF;

  static VANDREL_AVX512_STEP RowSlots row_slots(int channels) {
    return avx512::row_slots(channels);
  }
  static VANDREL_AVX512_STEP Ints load_slot(const std::uint8_t* at, const RowSlots& slots,
                                            bool last) {
    return avx512::load_slot(at, last ? slots.tail_lanes : kAllLanes);
  }
  static VANDREL_AVX512_STEP void store_slot(std::uint8_t* at, Ints cells, const RowSlots& slots,
                                             bool last) {
    avx512::store_slot(at, cells, last ? slots.tail_lanes : kAllLanes);
  }
  static VANDREL_AVX512_STEP Ints load(const std::int32_t* at) { return _mm512_load_si512(at); }
  static VANDREL_AVX512_STEP void store(std::int32_t* at, Ints v) { _mm512_store_si512(at, v); }

  static VANDREL_AVX512_STEP Ints splat(std::int32_t value) { return _mm512_set1_epi32(value); }
  static VANDREL_AVX512_STEP Ints zero() { return _mm512_setzero_si512(); }
  static VANDREL_AVX512_STEP Ints add(Ints a, Ints b) { return _mm512_add_epi32(a, b); }
  static VANDREL_AVX512_STEP Ints sub(Ints a, Ints b) { return _mm512_sub_epi32(a, b); }
  static VANDREL_AVX512_STEP Ints mul(Ints a, Ints b) { return _mm512_mullo_epi32(a, b); }
  static VANDREL_AVX512_STEP Ints bit_and(Ints a, Ints b) { return _mm512_and_si512(a, b); }
  static VANDREL_AVX512_STEP Ints bit_or(Ints a, Ints b) { return _mm512_or_si512(a, b); }
  static VANDREL_AVX512_STEP Ints min(Ints a, Ints b) { return _mm512_min_epi32(a, b); }
  static VANDREL_AVX512_STEP Ints max(Ints a, Ints b) { return _mm512_max_epi32(a, b); }
  template <int kBits>
  static VANDREL_AVX512_STEP Ints shift_left(Ints v) {
    return _mm512_slli_epi32(v, kBits);
  }
  template <int kBits>
  static VANDREL_AVX512_STEP Ints shift_right(Ints v) {
    return _mm512_srli_epi32(v, kBits);
  }
  static VANDREL_AVX512_STEP Ints shift_right_each(Ints v, Ints bits) {
    return _mm512_srlv_epi32(v, bits);
  }
  static VANDREL_AVX512_STEP Ints negative_ones(Ints v) { return _mm512_srai_epi32(v, 31); }

  static VANDREL_AVX512_STEP Mask equal(Ints a, Ints b) { return _mm512_cmpeq_epi32_mask(a, b); }
  static VANDREL_AVX512_STEP Mask greater(Ints a, Ints b) { return _mm512_cmpgt_epi32_mask(a, b); }
  static VANDREL_AVX512_STEP Mask odd(Ints v) {
    return _mm512_test_epi32_mask(v, _mm512_set1_epi32(1));
  }
  static VANDREL_AVX512_STEP Mask mask_or(Mask a, Mask b) { return static_cast<Mask>(a | b); }
  static VANDREL_AVX512_STEP Mask mask_and(Mask a, Mask b) { return static_cast<Mask>(a & b); }
  static VANDREL_AVX512_STEP Mask mask_andnot(Mask a, Mask b) { return static_cast<Mask>(~a & b); }
  static VANDREL_AVX512_STEP bool any(Mask m) { return m != 0; }
  static VANDREL_AVX512_STEP std::uint32_t lane_bits(Mask m) { return m; }
  static VANDREL_AVX512_STEP Ints select(Mask m, Ints a, Ints b) {
    return _mm512_mask_blend_epi32(m, b, a);
  }
  static VANDREL_AVX512_STEP int compress(Mask m, Ints v, std::uint32_t* at) {
    _mm512_storeu_si512(at, _mm512_maskz_compress_epi32(m, v));
    return std::popcount(static_cast<unsigned>(m));
  }
  static VANDREL_AVX512_STEP Ints except(Mask m, Ints v) {
    return _mm512_maskz_mov_epi32(static_cast<Mask>(~m), v);
  }
  static VANDREL_AVX512_STEP Ints add_where(Ints a, Mask m, Ints v) {
    return _mm512_mask_add_epi32(a, m, a, v);
  }

  static VANDREL_AVX512_STEP Ints quotient_estimate(Ints numerator, Ints divisor) {
    const __m512 quotient =
        _mm512_div_ps(_mm512_cvtepi32_ps(numerator), _mm512_cvtepi32_ps(divisor));
    return _mm512_cvttps_epi32(_mm512_add_ps(quotient, _mm512_set1_ps(kEstimateLift)));
  }

  // Within each four-byte cell: bytes 1, 0 and two zeros.
  static VANDREL_AVX512_STEP Ints swap_period_bytes(Ints cells) {
    const __m512i order = _mm512_broadcast_i32x4(
        _mm_setr_epi8(1, 0, -1, -1, 5, 4, -1, -1, 9, 8, -1, -1, 13, 12, -1, -1));
    return _mm512_shuffle_epi8(cells, order);
  }

  // The rates of samples 0..31 in two vectors of sixteen.
  struct RateTables {
    __m512i low, high;
  };

  static VANDREL_AVX512 RateTables rate_tables(const RetuneTables& tables) {
    return {_mm512_load_si512(tables.rate.data()), _mm512_load_si512(tables.rate.data() + kLanes)};
  }

  // Each lane's rate for the sample at bits 0..4 of `sample`.
  static VANDREL_AVX512_STEP Ints rate_of(const RateTables& rates, Ints sample) {
    return _mm512_permutex2var_epi32(rates.low, sample, rates.high);
  }
};

using Walk = retune_walk::Walk<Avx512>;

// The lanes of the rows before a slot's, in the slot's lanes: the slot
// shifted up by one row (four lanes) or two, its first rows' lanes taken
// from the last row before it.
constexpr int kOneRowBack = 12;
constexpr int kTwoRowsBack = 8;
// The lanes of a slot's first row.
constexpr __mmask16 kFirstRowLanes = 0x000F;
// The lanes of the last row of a slot, in every row's: its last 128 bits in
// each 128-bit quarter.
constexpr int kLastQuarterEverywhere = 0xFF;

// The walk for four channels: rows r to r + 3 fill one slot, four lanes
// each. A channel that names no sample remembers what the same channel of
// the row before left, so the slot takes its remembered samples in three
// steps: the first row's from the rows before; each other row's from its
// own row or the row before; and where neither names one, from two rows
// before, which by then remember what they should.
VANDREL_AVX512 void retune_row_quads(ModuleImage& image, const ModuleLayout& layout, Walk& walk,
                                     RetuneReport* report) {
  constexpr std::size_t kRows = 4;
  constexpr int kRowLanes = 4;
  constexpr std::size_t kQuadBytes = kRows * kRowLanes * kCellSize;
  __m512i remembered = Avx512::zero();  // the last row's, in every row's lanes
  FirstClamps first;
  for (std::size_t row = 0; row < row_count(layout); row += kRows) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), kQuadBytes).data();
    const __m512i before = _mm512_loadu_si512(cells);
    const __m512i sample = retune_walk::named_sample<Avx512>(before);
    const __mmask16 unnamed = Avx512::equal(sample, Avx512::zero());
    const __m512i first_row =
        Avx512::select(static_cast<__mmask16>(unnamed & kFirstRowLanes), remembered, sample);
    const __m512i near =
        Avx512::select(unnamed, _mm512_alignr_epi32(first_row, remembered, kOneRowBack), first_row);
    const auto neither = static_cast<__mmask16>(unnamed & (unnamed << kRowLanes));
    const __m512i current =
        Avx512::select(neither, _mm512_alignr_epi32(near, remembered, kTwoRowsBack), near);
    const retune_walk::Lanes<Avx512> result =
        retune_walk::retune_lanes<Avx512>(before, current, walk.k, first.unrecorded());
    _mm512_storeu_si512(cells, result.cells);
    retune_walk::tally<Avx512>(result, current, row, 0, kRowLanes, walk, first, report);
    remembered = _mm512_shuffle_i32x4(current, current, kLastQuarterEverywhere);
    // One weight per slot and lane.
    if ((row / kRows + 1) % kRowsBetweenEmptying == 0) {
      retune_walk::empty<Avx512>(walk.counters, report);
    }
  }
  retune_walk::empty<Avx512>(walk.counters, report);
}

}  // namespace

VANDREL_AVX512 void retune_avx512(ModuleImage& image, const ModuleLayout& layout,
                                  const RateConversion& rate, RetuneReport* report,
                                  TableFitTally* tally) {
  retune_walk::retune<Avx512>(image, layout, rate, report, tally, retune_row_quads);
}

VANDREL_AVX512 void periods_at_rate_avx512(std::span<const std::int32_t> periods, std::int32_t rate,
                                           std::int32_t base_freq, std::span<std::int32_t> out) {
  retune_walk::periods_at_rate<Avx512>(periods, rate, base_freq, out);
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
