// The retuning walk with AVX2: the walk of transforms/kernels/retune_walk.h in slots
// of eight cells (eight channels), the last slot of a row masked; four-
// channel modules go two rows to a slot. Gives the reference walk's image
// and report.
#include "transforms/kernels/transform_kernels.h"

#if VANDREL_X86_KERNELS

#include <array>

#include "transforms/kernels/avx2_slots.h"
#include "transforms/kernels/retune_lanes.h"

#define VANDREL_WALK VANDREL_AVX2
#include "transforms/kernels/retune_walk.h"

namespace vandrel {
namespace {

// For each choice of eight lanes: the chosen lanes' numbers, in order, one
// to a byte, and how many there are; a lane permute with them packs the
// chosen lanes at the front.
struct PackOrders {
  std::array<std::uint64_t, 256> lanes{};
  std::array<std::uint8_t, 256> count{};
};

constexpr PackOrders kPackOrders = [] {
  PackOrders orders;
  for (std::size_t chosen = 0; chosen < 256; ++chosen) {
    for (std::uint64_t lane = 0; lane < 8; ++lane) {
      if ((chosen >> lane & 1) == 0) continue;
      orders.lanes[chosen] |= lane << (8 * orders.count[chosen]++);
    }
  }
  return orders;
}();

// The retuning walk's primitives (retune_walk.h) in AVX2.
struct Avx2 {
  using Ints = __m256i;
  using Mask = __m256i;  // all ones in the chosen lanes
  using RowSlots = avx2::RowSlots;
  static constexpr int kLanes = avx2::kLanes;
  static constexpr int kSlotBytes = avx2::kSlotBytes;
  static constexpr int kMaxSlots = avx2::kMaxSlots;

  static VANDREL_AVX2_STEP RowSlots row_slots(int channels) { return avx2::row_slots(channels); }
  static VANDREL_AVX2_STEP Ints load_slot(const std::uint8_t* at, const RowSlots& slots,
                                          bool last) {
    return avx2::load_slot(at, last ? slots.tail_lanes : kLanes, slots);
  }
  static VANDREL_AVX2_STEP void store_slot(std::uint8_t* at, Ints cells, const RowSlots& slots,
                                           bool last) {
    avx2::store_slot(at, cells, last ? slots.tail_lanes : kLanes);
  }
  static VANDREL_AVX2_STEP Ints load(const std::int32_t* at) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
  }
  static VANDREL_AVX2_STEP void store(std::int32_t* at, Ints v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), v);
  }

  static VANDREL_AVX2_STEP Ints splat(std::int32_t value) { return _mm256_set1_epi32(value); }
  static VANDREL_AVX2_STEP Ints zero() { return _mm256_setzero_si256(); }
  static VANDREL_AVX2_STEP Ints add(Ints a, Ints b) { return _mm256_add_epi32(a, b); }
  static VANDREL_AVX2_STEP Ints sub(Ints a, Ints b) { return _mm256_sub_epi32(a, b); }
  static VANDREL_AVX2_STEP Ints mul(Ints a, Ints b) { return _mm256_mullo_epi32(a, b); }
  static VANDREL_AVX2_STEP Ints bit_and(Ints a, Ints b) { return _mm256_and_si256(a, b); }
  static VANDREL_AVX2_STEP Ints bit_or(Ints a, Ints b) { return _mm256_or_si256(a, b); }
  static VANDREL_AVX2_STEP Ints min(Ints a, Ints b) { return _mm256_min_epi32(a, b); }
  static VANDREL_AVX2_STEP Ints max(Ints a, Ints b) { return _mm256_max_epi32(a, b); }
  template <int kBits>
  static VANDREL_AVX2_STEP Ints shift_left(Ints v) {
    return _mm256_slli_epi32(v, kBits);
  }
  template <int kBits>
  static VANDREL_AVX2_STEP Ints shift_right(Ints v) {
    return _mm256_srli_epi32(v, kBits);
  }
  static VANDREL_AVX2_STEP Ints shift_right_each(Ints v, Ints bits) {
    return _mm256_srlv_epi32(v, bits);
  }
  static VANDREL_AVX2_STEP Ints negative_ones(Ints v) { return _mm256_srai_epi32(v, 31); }

  static VANDREL_AVX2_STEP Mask equal(Ints a, Ints b) { return _mm256_cmpeq_epi32(a, b); }
  static VANDREL_AVX2_STEP Mask greater(Ints a, Ints b) { return _mm256_cmpgt_epi32(a, b); }
  static VANDREL_AVX2_STEP Mask odd(Ints v) {
    return _mm256_srai_epi32(_mm256_slli_epi32(v, 31), 31);
  }
  static VANDREL_AVX2_STEP Mask mask_or(Mask a, Mask b) { return _mm256_or_si256(a, b); }
  static VANDREL_AVX2_STEP Mask mask_and(Mask a, Mask b) { return _mm256_and_si256(a, b); }
  static VANDREL_AVX2_STEP Mask mask_andnot(Mask a, Mask b) { return _mm256_andnot_si256(a, b); }
  static VANDREL_AVX2_STEP bool any(Mask m) { return !_mm256_testz_si256(m, m); }
  static VANDREL_AVX2_STEP std::uint32_t lane_bits(Mask m) {
    return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(m)));
  }
  static VANDREL_AVX2_STEP Ints select(Mask m, Ints a, Ints b) {
    return _mm256_blendv_epi8(b, a, m);
  }
  static VANDREL_AVX2_STEP int compress(Mask m, Ints v, std::uint32_t* at) {
    const std::uint32_t chosen = lane_bits(m);
    const __m256i order =
        _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(kPackOrders.lanes[chosen])));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_permutevar8x32_epi32(v, order));
    return kPackOrders.count[chosen];
  }
  static VANDREL_AVX2_STEP Ints except(Mask m, Ints v) { return _mm256_andnot_si256(m, v); }
  static VANDREL_AVX2_STEP Ints add_where(Ints a, Mask m, Ints v) {
    return add(a, _mm256_and_si256(m, v));
  }

  static VANDREL_AVX2_STEP Ints quotient_estimate(Ints numerator, Ints divisor) {
    const __m256 quotient =
        _mm256_div_ps(_mm256_cvtepi32_ps(numerator), _mm256_cvtepi32_ps(divisor));
    return _mm256_cvttps_epi32(_mm256_add_ps(quotient, _mm256_set1_ps(kEstimateLift)));
  }

  // Within each four-byte cell: bytes 1, 0 and two zeros.
  static VANDREL_AVX2_STEP Ints swap_period_bytes(Ints cells) {
    const __m256i order =
        _mm256_setr_epi8(1, 0, -1, -1, 5, 4, -1, -1, 9, 8, -1, -1, 13, 12, -1, -1, 1, 0, -1, -1, 5,
                         4, -1, -1, 9, 8, -1, -1, 13, 12, -1, -1);
    return _mm256_shuffle_epi8(cells, order);
  }

  // The rates of samples 0..31 (at most 50,000, so 16 bits), split into low
  // and high bytes, sixteen samples to a table, for byte shuffles (which
  // this walk prefers to lane permutes: on some processors those take one
  // port twice as long).
  struct RateTables {
    __m256i low[2], high[2];  // [0]: samples 0..15, [1]: 16..31, in both halves
  };

  static VANDREL_AVX2 RateTables rate_tables(const RetuneTables& tables) {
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

  // Each lane's rate for the sample at bits 0..4 of `sample` (0..32; 32
  // gives sample 0's, which is 0): bits 0..3 pick a byte of each table,
  // bit 4 the table.
  static VANDREL_AVX2_STEP Ints rate_of(const RateTables& rates, Ints sample) {
    const __m256i within = _mm256_and_si256(sample, _mm256_set1_epi32(kWithinTable));
    const __m256i to_low = _mm256_or_si256(within, _mm256_set1_epi32(kToByte0));
    const __m256i to_high =
        _mm256_or_si256(_mm256_slli_epi32(within, 8), _mm256_set1_epi32(kToByte1));
    const __m256 table = _mm256_castsi256_ps(_mm256_slli_epi32(sample, kTableBitToSign));
    return _mm256_castps_si256(_mm256_blendv_ps(rate_in(rates, 0, to_low, to_high),
                                                rate_in(rates, 1, to_low, to_high), table));
  }

 private:
  // Shuffle controls for rate_of: a control byte with bit 7 set gives 0,
  // so byte 0 (kToByte0) or byte 1 (kToByte1) of each lane takes the table
  // byte its low four bits name, and the other bytes are 0.
  static constexpr std::int32_t kWithinTable = 15;
  static constexpr std::int32_t kToByte0 = static_cast<std::int32_t>(0x80808000u);
  static constexpr std::int32_t kToByte1 = static_cast<std::int32_t>(0x80800080u);
  // Moves bit 4 of a sample number, the table it lies in, to the sign bit,
  // which a blend reads.
  static constexpr int kTableBitToSign = 27;

  // The rates one table pair gives for byte shuffles placing the low byte at
  // byte 0 and the high byte at byte 1 of each lane.
  static VANDREL_AVX2_STEP __m256 rate_in(const RateTables& rates, int half, __m256i to_low,
                                          __m256i to_high) {
    return _mm256_castsi256_ps(_mm256_or_si256(_mm256_shuffle_epi8(rates.low[half], to_low),
                                               _mm256_shuffle_epi8(rates.high[half], to_high)));
  }
};

using Walk = retune_walk::Walk<Avx2>;

// Lane permutes of 128-bit halves: the low half twice, the high half twice.
constexpr int kLowHalfTwice = 0x00;
constexpr int kHighHalfTwice = 0x11;

// The walk for four channels: rows r and r + 1 fill one slot, lanes 0..3 and
// 4..7. A channel of row r + 1 that names no sample remembers what the
// same channel of row r left, so the slot takes its remembered samples in
// two steps: the low half from the rows before, then the high half from
// the low half.
VANDREL_AVX2 void retune_row_pairs(ModuleImage& image, const ModuleLayout& layout, Walk& walk,
                                   RetuneReport* report) {
  constexpr std::size_t kPairBytes = 2 * 4 * kCellSize;
  __m256i remembered = Avx2::zero();  // the last row's, in both halves
  FirstClamps first;
  for (std::size_t row = 0; row < row_count(layout); row += 2) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), kPairBytes).data();
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
    const __m256i sample = retune_walk::named_sample<Avx2>(before);
    const __m256i unnamed = Avx2::equal(sample, Avx2::zero());
    const __m256i first_row = Avx2::select(unnamed, remembered, sample);
    remembered = Avx2::select(
        unnamed, _mm256_permute2x128_si256(first_row, first_row, kLowHalfTwice), sample);
    const retune_walk::Lanes<Avx2> result =
        retune_walk::retune_lanes<Avx2>(before, remembered, walk.k, first.unrecorded());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells), result.cells);
    retune_walk::tally<Avx2>(result, remembered, row, 0, 4, walk, first, report);
    remembered = _mm256_permute2x128_si256(remembered, remembered, kHighHalfTwice);
    // One weight per pair and lane.
    if ((row / 2 + 1) % kRowsBetweenEmptying == 0) retune_walk::empty<Avx2>(walk.counters, report);
  }
  retune_walk::empty<Avx2>(walk.counters, report);
}

}  // namespace

VANDREL_AVX2 void retune_avx2(ModuleImage& image, const ModuleLayout& layout,
                              const RateConversion& rate, RetuneReport* report,
                              TableFitTally* tally) {
  retune_walk::retune<Avx2>(image, layout, rate, report, tally, retune_row_pairs);
}

VANDREL_AVX2 void periods_at_rate_avx2(std::span<const std::int32_t> periods, std::int32_t rate,
                                       std::int32_t base_freq, std::span<std::int32_t> out) {
  retune_walk::periods_at_rate<Avx2>(periods, rate, base_freq, out);
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
