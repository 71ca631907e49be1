#pragma once
// The few processor-specific operations of the fast sweep: arithmetic on a pair of doubles (a
// point's x and y side by side), the picture test and cell index of such a point, and the hint for
// a spinning wait. One header per kind of processor, each giving results identical lane by lane to
// plain IEEE double arithmetic in source order; which one a build uses is decided here alone.
// CGE_SWEEP_SCALAR forces the portable one, so that it is tested where a vector unit exists.
//
// On 64-bit ARM, NEON rather than the portable form: counted under qemu-aarch64 over passes of the
// triangle, the sweep executes about 22 instructions per iteration with it and 33 without.

#if defined(__SSE2__) && !defined(CGE_SWEEP_SCALAR)
#include "simd_sse2.h"
#elif defined(__aarch64__) && defined(__ARM_NEON) && !defined(CGE_SWEEP_SCALAR)
#include "simd_neon.h"
#else
#include "simd_scalar.h"
#endif
