// Which walks this processor runs: asked of the processor once, through the
// compiler's CPU feature query (which also checks that the operating system
// saves the wider registers).
#include "transforms/transform_kernels.h"

#include <array>

#include "module/pattern_grid.h"

namespace vandrel {
namespace {

#if VANDREL_X86_KERNELS
// The vector walks take each grid row as one run of cells; layouts whose
// rows are split across stored patterns take the reference walk, which
// finds every cell on its own.
template <RetuneWalk kVectorWalk>
void retune_rows(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                 RetuneReport* report) {
  (rows_are_contiguous(layout) ? kVectorWalk : retune_reference)(image, layout, rate, report);
}

template <RemapWalk kVectorWalk>
void remap_rows(ModuleImage& image, const ModuleLayout& layout, const ChannelConversion& channel) {
  (rows_are_contiguous(layout) ? kVectorWalk : remap_reference)(image, layout, channel);
}
#endif

constexpr TransformKernels kReference = {"reference", &retune_reference, &periods_at_rate_reference,
                                         &remap_reference};

#if VANDREL_X86_KERNELS
constexpr TransformKernels kAvx2 = {"avx2", &retune_rows<retune_avx2>, &periods_at_rate_avx2,
                                    &remap_rows<remap_avx2>};
constexpr TransformKernels kAvx512 = {"avx512", &retune_rows<retune_avx512>,
                                      &periods_at_rate_avx512, &remap_rows<remap_avx512>};

// The AVX-512 walks use its foundation and its byte and word instructions.
bool has_avx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}
#endif

struct Runnable {
  std::array<TransformKernels, 3> sets{};
  std::size_t count = 0;
};

Runnable find_runnable() {
  Runnable runnable;
  runnable.sets[runnable.count++] = kReference;
#if VANDREL_X86_KERNELS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) runnable.sets[runnable.count++] = kAvx2;
  if (has_avx512()) runnable.sets[runnable.count++] = kAvx512;
#endif
  return runnable;
}

const Runnable& runnable() {
  static const Runnable found = find_runnable();
  return found;
}

}  // namespace

std::span<const TransformKernels> runnable_kernels() {
  return {runnable().sets.data(), runnable().count};
}

const TransformKernels& chosen_kernels() {
  static const TransformKernels& chosen = runnable().sets[runnable().count - 1];
  return chosen;
}

}  // namespace vandrel
