// The remapping walk with AVX-512: each grid row is loaded whole as one or
// two slots of sixteen cells, and each output slot is gathered from both
// with one two-source lane permute, whose five-bit index is the source
// channel itself. Gives the reference walk's image.
#include "transforms/transform_kernels.h"

// GCC 12's AVX-512 headers start some results as undefined vectors, which
// its own -Wmaybe-uninitialized flags once inlined (fixed in GCC 13).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#if VANDREL_X86_KERNELS

#include <array>

#include "transforms/avx512_slots.h"

namespace vandrel {

VANDREL_AVX512 void remap_avx512(ModuleImage& image, const ModuleLayout& layout,
                                 const ChannelConversion& channel) {
  const avx512::RowSlots slots = avx512::row_slots(layout);
  // Entries from layout.channels on are never read, so lanes beyond the
  // row take channel 0.
  std::array<std::int32_t, kMaxChannels> sources{};
  for (std::size_t c = 0; c < static_cast<std::size_t>(layout.channels); ++c) {
    sources[c] = channel.channel_map[c];
  }
  __m512i index[avx512::kMaxSlots];
  for (std::size_t out = 0; out < avx512::kMaxSlots; ++out) {
    index[out] = _mm512_loadu_si512(sources.data() + out * avx512::kLanes);
  }

  for (std::size_t row = 0; row < row_count(layout); ++row) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), row_size(layout)).data();
    __m512i saved[avx512::kMaxSlots] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
    for (int slot = 0; slot < slots.count; ++slot) {
      saved[static_cast<std::size_t>(slot)] =
          avx512::load_slot(cells + slot * avx512::kSlotBytes, slots.lanes(slot));
    }
    for (int out = 0; out < slots.count; ++out) {
      const __m512i gathered =
          _mm512_permutex2var_epi32(saved[0], index[static_cast<std::size_t>(out)], saved[1]);
      avx512::store_slot(cells + out * avx512::kSlotBytes, gathered, slots.lanes(out));
    }
  }
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
