// The walks over the pattern grid that a processor can run: the plain
// reference walks everywhere, and vector walks on x86-64 processors with
// AVX2 or AVX-512. Every walk gives exactly the reference walk's image and
// report; which one a run uses is chosen once, from what the processor has.
#ifndef VANDREL_TRANSFORMS_KERNELS_TRANSFORM_KERNELS_H_
#define VANDREL_TRANSFORMS_KERNELS_TRANSFORM_KERNELS_H_

#include <cstdint>
#include <span>

#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"
#include "transforms/periods_table_fit.h"
#include "transforms/retune_periods.h"

// The vector walks need x86-64 and a compiler that can compile single
// functions for other instruction sets (GCC and Clang). Other targets, the
// WebAssembly build among them, have the reference walks alone.
#if defined(__x86_64__) && defined(__GNUC__)
#define VANDREL_X86_KERNELS 1
#else
#define VANDREL_X86_KERNELS 0
#endif

namespace vandrel {

// A retuning walk fills *report from scratch and, where `tally` is not
// null, hands it every note it retunes without a clamp.
using RetuneWalk = void (*)(ModuleImage&, const ModuleLayout&, const RateConversion&, RetuneReport*,
                            TableFitTally* tally);
using RemapWalk = void (*)(ModuleImage&, const ModuleLayout&, const ChannelConversion&);
// REQUIRES: periods.size() == out.size(), every period 1..4095,
//           500 <= rate <= 50000, 8000 <= base_freq <= 9000
// The retuned period before clamping of each note, computed as the walk of
// the same set computes it.
using PeriodsAtRate = void (*)(std::span<const std::int32_t> periods, std::int32_t rate,
                               std::int32_t base_freq, std::span<std::int32_t> out);

// One instruction set's walks. Every set takes every layout: the vector
// sets hand layouts whose rows are not contiguous (pattern pairs) to the
// reference walks.
struct TransformKernels {
  const char* name;  // "reference", "avx2", "avx512"
  RetuneWalk retune;
  PeriodsAtRate periods_at_rate;
  RemapWalk remap;
};

// Every set this processor can run: the reference first, then the vector
// sets it supports, narrowest first.
std::span<const TransformKernels> runnable_kernels();

// The widest runnable set, chosen on first use and kept for the process.
const TransformKernels& chosen_kernels();

// The walks of each set, for the table above.
void retune_reference(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                      RetuneReport* report, TableFitTally* tally);
void periods_at_rate_reference(std::span<const std::int32_t> periods, std::int32_t rate,
                               std::int32_t base_freq, std::span<std::int32_t> out);
void remap_reference(ModuleImage& image, const ModuleLayout& layout,
                     const ChannelConversion& channel);
#if VANDREL_X86_KERNELS
// The vector walks themselves, for layouts whose rows are contiguous.
void retune_avx2(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                 RetuneReport* report, TableFitTally* tally);
void periods_at_rate_avx2(std::span<const std::int32_t> periods, std::int32_t rate,
                          std::int32_t base_freq, std::span<std::int32_t> out);
void remap_avx2(ModuleImage& image, const ModuleLayout& layout, const ChannelConversion& channel);
void retune_avx512(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                   RetuneReport* report, TableFitTally* tally);
void periods_at_rate_avx512(std::span<const std::int32_t> periods, std::int32_t rate,
                            std::int32_t base_freq, std::span<std::int32_t> out);
void remap_avx512(ModuleImage& image, const ModuleLayout& layout, const ChannelConversion& channel);
#endif

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_KERNELS_TRANSFORM_KERNELS_H_
