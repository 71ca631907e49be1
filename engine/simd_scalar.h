#pragma once
// The sweep's pair operations in plain C++, for processors without a vector unit we know: two
// doubles computed one after the other, with the same results as the vector forms. Included
// through simd.h.

#include <cstdint>

namespace simd {

struct TPair {
    double low;
    double high;
};

inline TPair Load(const double* aligned)
{
    return {aligned[0], aligned[1]};
}
inline TPair Both(double value)
{
    return {value, value};
}
inline TPair Pair(double low, double high)
{
    return {low, high};
}
inline double Low(TPair pair)
{
    return pair.low;
}
inline double High(TPair pair)
{
    return pair.high;
}

inline TPair Add(TPair a, TPair b)
{
    return {a.low + b.low, a.high + b.high};
}
inline TPair Sub(TPair a, TPair b)
{
    return {a.low - b.low, a.high - b.high};
}
inline TPair Mul(TPair a, TPair b)
{
    return {a.low * b.low, a.high * b.high};
}

// 1 when both lanes lie in [0, bound), -0.0 included; 0 otherwise, also for NaN.
inline std::uint32_t BothWithin(TPair pair, double bound)
{
    const bool low = pair.low >= 0.0 && pair.low < bound;
    const bool high = pair.high >= 0.0 && pair.high < bound;
    return low && high ? 1u : 0u;
}

// trunc(low) * rowLength + trunc(high) for lanes in [0, rowLength); some other value, without
// undefined behaviour, for any other pair: a lane beyond 32 bits, or NaN, counts as 0.
inline std::int32_t TruncatedIndex(TPair pair, std::int16_t rowLength)
{
    auto whole = [](double lane) -> std::uint32_t {
        return lane > -2147483649.0 && lane < 2147483648.0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(lane))
                                                           : 0u;
    };
    return static_cast<std::int32_t>(whole(pair.low) * static_cast<std::uint32_t>(rowLength) + whole(pair.high));
}

// No pause instruction known here: the spinning wait just spins.
inline void SpinPause() {}

}  // namespace simd
