// Row slots for the AVX-512 walks: a grid row is taken as slots of sixteen
// cells, the last of which may hold fewer; loads and stores of a slot never
// touch a byte beyond its row. Include only where VANDREL_X86_KERNELS is 1.
#ifndef VANDREL_TRANSFORMS_KERNELS_AVX512_SLOTS_H_
#define VANDREL_TRANSFORMS_KERNELS_AVX512_SLOTS_H_

#include <cstdint>

#include "module/pattern_grid.h"
#include "transforms/kernels/x86_targets.h"

namespace vandrel::avx512 {

inline constexpr int kLanes = 16;
inline constexpr int kSlotBytes = kLanes * static_cast<int>(kCellSize);
inline constexpr int kMaxSlots = kMaxChannels / kLanes;

// How a layout's rows divide into slots.
struct RowSlots {
  int count;             // 1 or 2
  __mmask16 tail_lanes;  // bit l: lane l of the last slot is a cell of the row

  // The lanes of slot `slot` that are cells of the row.
  __mmask16 lanes(int slot) const { return slot + 1 < count ? __mmask16{0xFFFF} : tail_lanes; }
};

// REQUIRES: 1 <= channels <= 32
inline RowSlots row_slots(int channels) {
  const int count = (channels + kLanes - 1) / kLanes;
  const int tail = channels - (count - 1) * kLanes;
  return {count, static_cast<__mmask16>((1u << tail) - 1)};
}

// The cells of a row slot; lanes beyond the row read as empty cells.
VANDREL_AVX512_STEP __m512i load_slot(const std::uint8_t* at, __mmask16 lanes) {
  return _mm512_maskz_loadu_epi32(lanes, at);
}

// Stores the cells of `cells` in `lanes`, nothing beyond.
VANDREL_AVX512_STEP void store_slot(std::uint8_t* at, __m512i cells, __mmask16 lanes) {
  _mm512_mask_storeu_epi32(at, lanes, cells);
}

}  // namespace vandrel::avx512

#endif  // VANDREL_TRANSFORMS_KERNELS_AVX512_SLOTS_H_
