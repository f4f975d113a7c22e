// Which walks this processor runs: asked of the processor once, through the
// compiler's CPU feature query (which also checks that the operating system
// saves the wider registers).
#include "transforms/transform_kernels.h"

#include <array>

namespace vandrel {
namespace {

constexpr TransformKernels kReference = {"reference", &retune_reference,
                                         &periods_at_rate_reference, &remap_reference};

#if VANDREL_X86_KERNELS
constexpr TransformKernels kAvx2 = {"avx2", &retune_avx2, &periods_at_rate_avx2, &remap_avx2};
constexpr TransformKernels kAvx512 = {"avx512", &retune_avx512, &periods_at_rate_avx512,
                                      &remap_avx512};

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
