// The instruction sets of the vector walks: the attributes that compile a
// function for one of them, and their intrinsics. Each walk function is
// compiled for its set alone, so one binary runs on every x86-64 processor
// and chooses its walks when it starts. Include only where
// VANDREL_X86_KERNELS is 1.
#ifndef VANDREL_TRANSFORMS_KERNELS_X86_TARGETS_H_
#define VANDREL_TRANSFORMS_KERNELS_X86_TARGETS_H_

// GCC 12's AVX-512 intrinsics start some results as undefined vectors, which
// its own -Wuninitialized and -Wmaybe-uninitialized flag once inlined
// (fixed in GCC 13). The warnings are placed in the intrinsics' header, so
// they are silenced for that header alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#define VANDREL_AVX2 __attribute__((target("avx2")))
#define VANDREL_AVX512 __attribute__((target("avx512f,avx512bw")))
// For the small steps of a walk's inner loop, which must not become calls.
#define VANDREL_AVX2_STEP VANDREL_AVX2 __attribute__((always_inline)) inline
#define VANDREL_AVX512_STEP VANDREL_AVX512 __attribute__((always_inline)) inline

#endif  // VANDREL_TRANSFORMS_KERNELS_X86_TARGETS_H_
