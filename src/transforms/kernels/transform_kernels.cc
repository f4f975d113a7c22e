// Which walks this processor runs, found on first use. The GNU C library
// asked the processor when it loaded the program, and tells what it found;
// elsewhere the processor is asked the two CPUID leaves that tell (its
// features, and that the operating system saves the wider registers). The
// compiler's own query would ask some twenty leaves when the program
// starts, in every run, and under a hypervisor each costs microseconds.
#include "transforms/kernels/transform_kernels.h"

#include <array>

#include "module/pattern_grid.h"

#if VANDREL_X86_KERNELS
#if defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 33)
#define VANDREL_FEATURES_FROM_LIBC 1
#endif
#endif
#ifdef VANDREL_FEATURES_FROM_LIBC
// The header is written for C: its inline functions return _Bool, which
// clang's C++ does not know (GCC's takes it as bool).
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#else
#include <cpuid.h>
#include <immintrin.h>
#endif
#endif

namespace vandrel {
namespace {

#if VANDREL_X86_KERNELS
// The vector walks take each grid row as one run of cells; layouts whose
// rows are split across stored patterns take the reference walk, which
// finds every cell on its own.
template <RetuneWalk kVectorWalk>
void retune_rows(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                 RetuneReport* report, TableFitTally* tally) {
  (rows_are_contiguous(layout) ? kVectorWalk : retune_reference)(image, layout, rate, report,
                                                                 tally);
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

struct X86Features {
  bool avx2 = false;
  bool avx512 = false;  // its foundation and its byte and word instructions
};

#ifdef VANDREL_FEATURES_FROM_LIBC
// "Active": the processor has it, the operating system saves its registers
// and the C library's tunables leave it on.
X86Features x86_features() {
  return {CPU_FEATURE_ACTIVE(AVX2), CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW)};
}
#else
// The register state the operating system saves (XCR0): bits 1 and 2 for
// the AVX registers, 5 to 7 also for AVX-512's masks and upper halves.
constexpr unsigned long long kAvxState = 0x06;
constexpr unsigned long long kAvx512State = 0xE6;

__attribute__((target("xsave"))) unsigned long long saved_state() { return _xgetbv(0); }

X86Features x86_features() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  // XSAVE is described by leaf 13, so a processor that has it has leaf 7.
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return {};
  const unsigned long long state = saved_state();
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  X86Features features;
  features.avx2 = (state & kAvxState) == kAvxState && (ebx & bit_AVX2) != 0;
  features.avx512 = (state & kAvx512State) == kAvx512State && (ebx & bit_AVX512F) != 0 &&
                    (ebx & bit_AVX512BW) != 0;
  return features;
}
#endif
#endif

struct Runnable {
  std::array<TransformKernels, 3> sets{};
  std::size_t count = 0;
};

Runnable find_runnable() {
  Runnable runnable;
  runnable.sets[runnable.count++] = kReference;
#if VANDREL_X86_KERNELS
  const X86Features features = x86_features();
  if (features.avx2) runnable.sets[runnable.count++] = kAvx2;
  if (features.avx512) runnable.sets[runnable.count++] = kAvx512;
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
