// The remapping walk with AVX-512: the grid in wide rows of grouped grid
// rows (transforms/kernels/grouped_rows.h), each loaded whole as one or two slots of
// sixteen cells; each output slot is gathered from both with one two-source
// lane permute, whose five-bit index is the source cell itself. Gives the
// reference walk's image.
#include "transforms/kernels/transform_kernels.h"

#if VANDREL_X86_KERNELS

#include <array>

#include "transforms/kernels/avx512_slots.h"
#include "transforms/kernels/grouped_rows.h"

namespace vandrel {

VANDREL_AVX512 void remap_avx512(ModuleImage& image, const ModuleLayout& layout,
                                 const ChannelConversion& channel) {
  const GroupedRows rows = grouped_rows(layout, channel);
  const avx512::RowSlots slots = avx512::row_slots(rows.channels);
  // Lanes beyond the wide row take cell 0; they are never stored.
  __m512i source[avx512::kMaxSlots];
  for (std::size_t out = 0; out < avx512::kMaxSlots; ++out) {
    source[out] = _mm512_loadu_si512(rows.map.data() + out * avx512::kLanes);
  }
  for (std::size_t row = 0; row < rows.count; ++row) {
    std::uint8_t* cells = image.range(rows.row_offset(row), rows.row_bytes()).data();
    __m512i saved[avx512::kMaxSlots] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
    for (int slot = 0; slot < slots.count; ++slot) {
      saved[slot] = avx512::load_slot(cells + slot * avx512::kSlotBytes, slots.lanes(slot));
    }
    for (int out = 0; out < slots.count; ++out) {
      const __m512i gathered = _mm512_permutex2var_epi32(saved[0], source[out], saved[1]);
      avx512::store_slot(cells + out * avx512::kSlotBytes, gathered, slots.lanes(out));
    }
  }
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
