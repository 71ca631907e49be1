#pragma once
// The sweep's pair operations in plain C++, for processors without a vector unit we know: two
// doubles computed one after the other, with the same results as the vector forms. Included
// through simd.h.

#include <cstdint>

namespace simd {

struct DoublePair {
    double Low;
    double High;
};

inline DoublePair Load(const double* aligned)
{
    return {aligned[0], aligned[1]};
}
inline DoublePair Both(double value)
{
    return {value, value};
}
inline DoublePair Pair(double low, double high)
{
    return {low, high};
}
inline double Low(DoublePair pair)
{
    return pair.Low;
}
inline double High(DoublePair pair)
{
    return pair.High;
}

inline DoublePair Add(DoublePair a, DoublePair b)
{
    return {a.Low + b.Low, a.High + b.High};
}
inline DoublePair Sub(DoublePair a, DoublePair b)
{
    return {a.Low - b.Low, a.High - b.High};
}
inline DoublePair Mul(DoublePair a, DoublePair b)
{
    return {a.Low * b.Low, a.High * b.High};
}

// 1 when both lanes lie in [0, bound), -0.0 included; 0 otherwise, also for NaN.
inline std::uint32_t BothWithin(DoublePair pair, double bound)
{
    const bool low = pair.Low >= 0.0 && pair.Low < bound;
    const bool high = pair.High >= 0.0 && pair.High < bound;
    return low && high ? 1u : 0u;
}

// trunc(low) * rowLength + trunc(high) for lanes in [0, rowLength); some other value, without
// undefined behaviour, for any other pair: a lane beyond 32 bits, or NaN, counts as 0.
inline std::int32_t TruncatedIndex(DoublePair pair, std::int16_t rowLength)
{
    auto whole = [](double lane) -> std::uint32_t {
        return lane > -2147483649.0 && lane < 2147483648.0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(lane))
                                                           : 0u;
    };
    return static_cast<std::int32_t>(whole(pair.Low) * static_cast<std::uint32_t>(rowLength) + whole(pair.High));
}

// No pause instruction known here: the spinning wait just spins.
inline void SpinPause() {}

}  // namespace simd
