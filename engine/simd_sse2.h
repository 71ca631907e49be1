#pragma once
// The sweep's pair operations on x86-64: one SSE2 register holds both lanes. SSE2 rounds every
// operation to double, without the x87's extended precision. Included through simd.h.

#include <cstdint>

#include <emmintrin.h>

namespace simd {

using DoublePair = __m128d;  // lane 0 low, lane 1 high

// Two consecutive doubles at a 16-byte boundary.
inline DoublePair Load(const double* aligned)
{
    return _mm_load_pd(aligned);
}
inline DoublePair Both(double value)
{
    return _mm_set1_pd(value);
}
inline DoublePair Pair(double low, double high)
{
    return _mm_set_pd(high, low);
}
inline double Low(DoublePair pair)
{
    return _mm_cvtsd_f64(pair);
}
inline double High(DoublePair pair)
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(pair, pair));
}

inline DoublePair Add(DoublePair a, DoublePair b)
{
    return _mm_add_pd(a, b);
}
inline DoublePair Sub(DoublePair a, DoublePair b)
{
    return _mm_sub_pd(a, b);
}
inline DoublePair Mul(DoublePair a, DoublePair b)
{
    return _mm_mul_pd(a, b);
}

// 1 when both lanes lie in [0, bound), -0.0 included; 0 otherwise, also for NaN, which fails every
// comparison. Unsigned, so that widening it costs nothing.
inline std::uint32_t BothWithin(DoublePair pair, double bound)
{
    const __m128d inside = _mm_and_pd(_mm_cmplt_pd(pair, _mm_set1_pd(bound)), _mm_cmpge_pd(pair, _mm_setzero_pd()));
    // 1 for the two-bit mask 0b11 only.
    return (static_cast<std::uint32_t>(_mm_movemask_pd(inside)) + 1) >> 2;
}

// trunc(low) * rowLength + trunc(high) for lanes in [0, rowLength) with rowLength < 2^15; some
// other value, without undefined behaviour, for any other pair. The truncating conversion is
// defined for every input (out of range gives 0x80000000) and packing saturates to 16 bits, so
// that one multiply-add of 16-bit pairs forms the index.
inline std::int32_t TruncatedIndex(DoublePair pair, std::int16_t rowLength)
{
    const __m128i whole = _mm_packs_epi32(_mm_cvttpd_epi32(pair), _mm_setzero_si128());
    return _mm_cvtsi128_si32(_mm_madd_epi16(whole, _mm_set_epi16(0, 0, 0, 0, 0, 0, 1, rowLength)));
}

// Inside a spinning wait: frees the core's shared resources for its sibling thread.
inline void SpinPause()
{
    _mm_pause();
}

}  // namespace simd
