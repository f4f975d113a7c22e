// The remapping walk with AVX2: each grid row is loaded whole as slots of
// eight cells, and each output slot is gathered from the saved slots its
// cells come from, one lane permute and blend per source slot. Gives the
// reference walk's image.
#include "transforms/transform_kernels.h"

#if VANDREL_X86_KERNELS

#include <array>

#include "transforms/avx2_slots.h"

namespace vandrel {
namespace {

using avx2::kLanes;
using avx2::kMaxSlots;

// The map, made once per walk: for each output slot, the source channel of
// each lane, and which lanes come from which source slot.
struct SlotMap {
  __m256i channel[kMaxSlots];           // permute index (bits 0..2)
  __m256i from[kMaxSlots][kMaxSlots];   // [output][source] lanes
  unsigned sources[kMaxSlots];          // bit j: takes from slot j
};

VANDREL_AVX2 SlotMap slot_map(const ChannelConversion& conversion, const avx2::RowSlots& slots) {
  SlotMap map{};
  for (int out = 0; out < slots.count; ++out) {
    alignas(32) std::array<std::int32_t, kLanes> channel{};
    alignas(32) std::array<std::array<std::int32_t, kLanes>, kMaxSlots> from{};
    for (int lane = 0; lane < slots.lanes(out); ++lane) {
      const std::int32_t source = conversion.channel_map[static_cast<std::size_t>(out * kLanes + lane)];
      channel[static_cast<std::size_t>(lane)] = source;
      from[static_cast<std::size_t>(source / kLanes)][static_cast<std::size_t>(lane)] = -1;
      map.sources[out] |= 1u << (source / kLanes);
    }
    const auto o = static_cast<std::size_t>(out);
    map.channel[o] = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel.data()));
    for (std::size_t source = 0; source < kMaxSlots; ++source) {
      map.from[o][source] = _mm256_load_si256(reinterpret_cast<const __m256i*>(from[source].data()));
    }
  }
  return map;
}

}  // namespace

VANDREL_AVX2 void remap_avx2(ModuleImage& image, const ModuleLayout& layout,
                             const ChannelConversion& channel) {
  const avx2::RowSlots slots = avx2::row_slots(layout);
  const SlotMap map = slot_map(channel, slots);
  __m256i saved[kMaxSlots];
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    std::uint8_t* cells = image.range(cell_offset(layout, row, 0), row_size(layout)).data();
    for (int slot = 0; slot < slots.count; ++slot) {
      saved[static_cast<std::size_t>(slot)] =
          avx2::load_slot(cells + slot * avx2::kSlotBytes, slots.lanes(slot), slots);
    }
    for (int out = 0; out < slots.count; ++out) {
      const auto o = static_cast<std::size_t>(out);
      __m256i gathered = _mm256_setzero_si256();
      for (std::size_t source = 0; source < static_cast<std::size_t>(slots.count); ++source) {
        if ((map.sources[o] >> source & 1u) == 0) continue;
        const __m256i moved = _mm256_permutevar8x32_epi32(saved[source], map.channel[o]);
        gathered = _mm256_blendv_epi8(gathered, moved, map.from[o][source]);
      }
      avx2::store_slot(cells + out * avx2::kSlotBytes, gathered, slots.lanes(out));
    }
  }
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
