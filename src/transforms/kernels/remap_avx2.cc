// The remapping walk with AVX2: the grid in wide rows of grouped grid rows
// (transforms/kernels/grouped_rows.h), taken as slots of eight cells; each output
// slot is gathered from the source slots its cells come from, one lane
// permute and blend per such source slot. Gives the reference walk's image.
#include "transforms/kernels/transform_kernels.h"

#if VANDREL_X86_KERNELS

#include <array>

#include "transforms/kernels/avx2_slots.h"
#include "transforms/kernels/grouped_rows.h"

namespace vandrel {
namespace {

using avx2::kLanes;
using avx2::kMaxSlots;

// One step of gathering an output slot: the lanes that come from source
// slot `source`, and where each lane's cell lies in that slot.
struct Step {
  int source;
  __m256i source_cells;  // all ones in the source slot's lanes that are cells
  __m256i position;      // a permute takes bits 0..2
  __m256i lanes;         // all ones in the lanes taken
};

// The steps of every output slot, made once per walk: those of output slot
// k are steps[ends[k - 1]..ends[k] - 1]. A map that keeps every cell within
// its slot takes one step per slot.
struct Plan {
  Step steps[kMaxSlots * kMaxSlots];
  int ends[kMaxSlots] = {};
};

VANDREL_AVX2 Plan plan(const GroupedRows& rows, const avx2::RowSlots& slots) {
  Plan plan;
  int count = 0;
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
      const __m256i source_cells =
          source + 1 < slots.count ? _mm256_set1_epi32(-1) : slots.tail_mask;
      plan.steps[count++] = {source, source_cells,
                             _mm256_load_si256(reinterpret_cast<const __m256i*>(position.data())),
                             _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.data()))};
    }
    plan.ends[out] = count;
  }
  return plan;
}

// The source slot of a step, read from the row in the image, which no
// store has changed yet, and permuted; a masked load reads no byte beyond
// the row.
VANDREL_AVX2_STEP __m256i moved(const std::uint8_t* cells, const Step& step) {
  const auto* at = reinterpret_cast<const int*>(cells + step.source * avx2::kSlotBytes);
  return _mm256_permutevar8x32_epi32(_mm256_maskload_epi32(at, step.source_cells), step.position);
}

// The walk for wide rows of kSlots slots: every output slot of a row is
// gathered, from the row as loaded, before the first is stored, so every
// cell comes from the unchanged row.
template <int kSlots>
VANDREL_AVX2 void remap_rows(ModuleImage& image, const GroupedRows& rows, const Plan& plan,
                             const avx2::RowSlots& slots) {
  for (std::size_t row = 0; row < rows.count; ++row) {
    std::uint8_t* cells = image.range(rows.row_offset(row), rows.row_bytes()).data();
    __m256i gathered[kSlots];
    int i = 0;
#pragma GCC unroll 4
    for (int out = 0; out < kSlots; ++out) {
      gathered[out] = moved(cells, plan.steps[i++]);
      for (; i < plan.ends[out]; ++i) {
        gathered[out] =
            _mm256_blendv_epi8(gathered[out], moved(cells, plan.steps[i]), plan.steps[i].lanes);
      }
    }
#pragma GCC unroll 4
    for (int out = 0; out < kSlots; ++out) {
      const int lanes = out + 1 < kSlots ? kLanes : slots.tail_lanes;
      avx2::store_slot(cells + out * avx2::kSlotBytes, gathered[out], lanes);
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
    case 1:
      return remap_rows<1>(image, rows, steps, slots);
    case 2:
      return remap_rows<2>(image, rows, steps, slots);
    case 3:
      return remap_rows<3>(image, rows, steps, slots);
    default:
      return remap_rows<4>(image, rows, steps, slots);
  }
}

}  // namespace vandrel

#endif  // VANDREL_X86_KERNELS
