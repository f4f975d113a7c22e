// Row slots for the AVX2 walks: a grid row is taken as slots of eight cells,
// the last of which may hold fewer; loads and stores of a slot never touch a
// byte beyond its row. Include only where VANDREL_X86_KERNELS is 1.
#ifndef VANDREL_TRANSFORMS_KERNELS_AVX2_SLOTS_H_
#define VANDREL_TRANSFORMS_KERNELS_AVX2_SLOTS_H_

#include <cstdint>
#include <cstring>

#include "module/pattern_grid.h"
#include "transforms/kernels/x86_targets.h"

namespace vandrel::avx2 {

inline constexpr int kLanes = 8;
inline constexpr int kSlotBytes = kLanes * static_cast<int>(kCellSize);
inline constexpr int kMaxSlots = kMaxChannels / kLanes;

// How a layout's rows divide into slots.
struct RowSlots {
  int count;          // 1..4
  int tail_lanes;     // cells in the last slot, 1..8
  __m256i tail_mask;  // all ones in the last slot's lanes

  // The cells of slot `slot`.
  int lanes(int slot) const { return slot + 1 < count ? kLanes : tail_lanes; }
};

// REQUIRES: 1 <= channels <= 32
VANDREL_AVX2 inline RowSlots row_slots(int channels) {
  const int count = (channels + kLanes - 1) / kLanes;
  const int tail_lanes = channels - (count - 1) * kLanes;
  const __m256i mask =
      _mm256_cmpgt_epi32(_mm256_set1_epi32(tail_lanes), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  return {count, tail_lanes, mask};
}

// The cells of a row slot; lanes beyond the row read as empty cells.
VANDREL_AVX2_STEP __m256i load_slot(const std::uint8_t* at, int lanes, const RowSlots& slots) {
  if (lanes == kLanes) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return _mm256_maskload_epi32(reinterpret_cast<const int*>(at), slots.tail_mask);
}

// Stores the first `lanes` (1..8) cells of `cells`, nothing beyond.
VANDREL_AVX2_STEP void store_slot(std::uint8_t* at, __m256i cells, int lanes) {
  if (lanes == kLanes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), cells);
    return;
  }
  __m128i part = _mm256_castsi256_si128(cells);
  if (lanes >= 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), part);
    part = _mm256_extracti128_si256(cells, 1);
    at += 16;
    lanes -= 4;
  }
  if (lanes >= 2) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), part);
    part = _mm_srli_si128(part, 8);
    at += 8;
    lanes -= 2;
  }
  if (lanes == 1) {
    const std::int32_t cell = _mm_cvtsi128_si32(part);
    std::memcpy(at, &cell, sizeof cell);
  }
}

}  // namespace vandrel::avx2

#endif  // VANDREL_TRANSFORMS_KERNELS_AVX2_SLOTS_H_
