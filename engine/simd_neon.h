#pragma once
// The sweep's pair operations on 64-bit ARM: one NEON register holds both lanes. NEON's double
// operations round each result to double like SSE2's; the fused forms (vfmaq_f64 and the like)
// are never used, and the build forbids the compiler to form them. Included through simd.h.

#include <cstdint>

#include <arm_neon.h>

namespace simd {

using DoublePair = float64x2_t;  // lane 0, lane 1

// Two consecutive doubles (NEON needs no alignment; the callers keep 16 bytes anyway).
inline DoublePair Load(const double* aligned)
{
    return vld1q_f64(aligned);
}
inline DoublePair Both(double value)
{
    return vdupq_n_f64(value);
}
inline DoublePair Pair(double low, double high)
{
    return vsetq_lane_f64(high, vdupq_n_f64(low), 1);
}
inline double Low(DoublePair pair)
{
    return vgetq_lane_f64(pair, 0);
}
inline double High(DoublePair pair)
{
    return vgetq_lane_f64(pair, 1);
}

inline DoublePair Add(DoublePair a, DoublePair b)
{
    return vaddq_f64(a, b);
}
inline DoublePair Sub(DoublePair a, DoublePair b)
{
    return vsubq_f64(a, b);
}
inline DoublePair Mul(DoublePair a, DoublePair b)
{
    return vmulq_f64(a, b);
}

// 1 when both lanes lie in [0, bound), -0.0 included; 0 otherwise, also for NaN, which fails every
// comparison.
inline std::uint32_t BothWithin(DoublePair pair, double bound)
{
    const uint64x2_t inside = vandq_u64(vcgezq_f64(pair), vcltq_f64(pair, vdupq_n_f64(bound)));
    // All four 32-bit halves set only when both lanes are.
    return vminvq_u32(vreinterpretq_u32_u64(inside)) & 1u;
}

// trunc(low) * rowLength + trunc(high) for lanes in [0, rowLength); some other value, without
// undefined behaviour, for any other pair: the conversions saturate (NaN gives 0) and the sum
// wraps.
inline std::int32_t TruncatedIndex(DoublePair pair, std::int16_t rowLength)
{
    const std::uint64_t low = static_cast<std::uint64_t>(vcvtd_s64_f64(vgetq_lane_f64(pair, 0)));
    const std::uint64_t high = static_cast<std::uint64_t>(vcvtd_s64_f64(vgetq_lane_f64(pair, 1)));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low * static_cast<std::uint64_t>(rowLength) + high));
}

// Inside a spinning wait: tells the core that this thread is only waiting.
inline void SpinPause()
{
    asm volatile("yield");
}

}  // namespace simd
