// The remapping walk with AVX2: the grid in wide rows of grouped grid rows
// (transforms/grouped_rows.h), each loaded whole as slots of eight cells;
// each output slot is gathered from the saved slots its cells come from,
// one lane permute and blend per such source slot. Gives the reference
// walk's image.
#include "transforms/transform_kernels.h"

#if VANDREL_X86_KERNELS

#include <array>

#include "transforms/avx2_slots.h"
#include "transforms/grouped_rows.h"

namespace vandrel {
namespace {

using avx2::kLanes;
using avx2::kMaxSlots;

// One step of gathering: the lanes of output slot `out` that come from
// source slot `source`, and where each lane's cell lies in that slot.
struct Step {
  int out, source;
  __m256i position;  // a permute takes bits 0..2
  __m256i lanes;     // all ones in the lanes taken
};

// The steps for every output slot, made once per walk; a map that keeps
// cells within their slot takes one step per slot.
struct Plan {
  Step steps[kMaxSlots * kMaxSlots];
  int count = 0;
};

VANDREL_AVX2 Plan plan(const GroupedRows& rows, const avx2::RowSlots& slots) {
  Plan plan;
  for (int out = 0; out < slots.count; ++out) {
    for (int source = 0; source < slots.count; ++source) {
      alignas(32) std::array<std::int32_t, kLanes> position{}, lanes{};
      bool taken = false;
      for (int lane = 0; lane < slots.lanes(out); ++lane) {
        const std::int32_t from = rows.map[static_cast<std::size_t>(out * kLanes + lane)];
        if (from / kLanes != source) continue;
        position[static_cast<std::size_t>(lane)] = from % kLanes;
        lanes[static_cast<std::size_t>(lane)] = -1;
        taken = true;
      }
      if (!taken) continue;
      plan.steps[plan.count++] = {out, source,
                                  _mm256_load_si256(reinterpret_cast<const __m256i*>(position.data())),
                                  _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.data()))};
    }
  }
  return plan;
}

// The walk for wide rows of kSlots slots.
template <int kSlots>
VANDREL_AVX2 void remap_rows(ModuleImage& image, const GroupedRows& rows, const Plan& plan,
                             const avx2::RowSlots& slots) {
  for (std::size_t row = 0; row < rows.count; ++row) {
    std::uint8_t* cells = image.range(rows.row_offset(row), rows.row_bytes()).data();
    __m256i saved[kSlots], gathered[kSlots];
#pragma GCC unroll 4
    for (int slot = 0; slot < kSlots; ++slot) {
      const int lanes = slot + 1 < kSlots ? kLanes : slots.tail_lanes;
      saved[slot] = avx2::load_slot(cells + slot * avx2::kSlotBytes, lanes, slots);
      gathered[slot] = _mm256_setzero_si256();
    }
    for (int i = 0; i < plan.count; ++i) {
      const Step& step = plan.steps[i];
      const __m256i moved = _mm256_permutevar8x32_epi32(saved[step.source], step.position);
      gathered[step.out] = _mm256_blendv_epi8(gathered[step.out], moved, step.lanes);
    }
#pragma GCC unroll 4
    for (int slot = 0; slot < kSlots; ++slot) {
      const int lanes = slot + 1 < kSlots ? kLanes : slots.tail_lanes;
      avx2::store_slot(cells + slot * avx2::kSlotBytes, gathered[slot], lanes);
    }
  }
}

}  // namespace

VANDREL_AVX2 void remap_avx2(ModuleImage& image, const ModuleLayout& layout,
                             const ChannelConversion& channel) {
  const GroupedRows rows = grouped_rows(layout, channel);
  const avx2::RowSlots slots = avx2::row_slots(rows.channels);
  const Plan steps = plan(rows, slots);
  switch (slots.count) {
    case 1: return remap_rows<1>(image, rows, steps, slots);
    case 2: return remap_rows<2>(image, rows, steps, slots);
    case 3: return remap_rows<3>(image, rows, steps, slots);
    default: return remap_rows<4>(image, rows, steps, slots);
  }
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
