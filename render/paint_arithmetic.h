#pragma once
// The integer and floating-point steps of the painter that must come out bit for bit as the
// original 32-bit program computed them, without relying on an x87 unit or on undefined behaviour.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// The low 32 bits of a 64-bit value, as a signed number (two's complement wraparound).
constexpr std::int32_t LowWord(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// A 32-bit product that wraps as the original's integer multiply did.
constexpr std::int32_t WrapMul32(std::int32_t a, std::int32_t b)
{
    return LowWord(static_cast<std::int64_t>(a) * b);
}

// Truncation toward zero into 32 bits. The original truncated to 64 bits and kept the low word, so
// a value beyond the 32-bit range wraps instead of saturating. Beyond the 64-bit range, and for
// NaN, the x87 store gave the "integer indefinite" 0x8000000000000000, whose low word is 0; that is
// what this returns there too, so no input is undefined behaviour.
inline std::int32_t Trunc32(double value)
{
    constexpr double TwoTo63 = 9223372036854775808.0;
    if (!(value > -TwoTo63 && value < TwoTo63))
        return 0;
    return LowWord(static_cast<std::int64_t>(value));
}

// trunc(ln(v) x 100): the log scale that the log colour schemes and the pitch of a count share.
inline std::int32_t ScaledLog(double v)
{
    return Trunc32(std::log(v) * 100.0);
}

namespace paint_detail {

// Rounds `value` (not 0) to `bits` significant bits, ties to even, and returns the rounded
// significand; `exponent` grows by the number of bits dropped.
inline unsigned __int128 RoundToBits(unsigned __int128 value, int bits, int& exponent)
{
    const std::uint64_t high = static_cast<std::uint64_t>(value >> 64);
    const std::uint64_t low = static_cast<std::uint64_t>(value);
    const int length = high != 0 ? 128 - __builtin_clzll(high) : 64 - __builtin_clzll(low);
    if (length <= bits)
        return value;
    const int drop = length - bits;
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
    const unsigned __int128 rest = value & ((half << 1) - 1);
    unsigned __int128 kept = value >> drop;
    if (rest > half || (rest == half && (kept & 1) != 0))
        ++kept;
    exponent += drop;
    // A carry out of the top (kept == 2^bits) is still exact: the caller scales by the exponent.
    return kept;
}

}  // namespace paint_detail

// The neighbour mean of the shadow schemes: the single-precision rounding of `sum` times one
// seventh, where the factor is 1/7 held to 64 significant bits and the product is first rounded to
// a 64-bit significand, then to single precision (the x87 evaluation, including its double
// rounding). 1/7 to 64 bits is c * 2^-66 with c = round(2^66 / 7); the exact product of c and the
// 24-bit significand of `sum` fits 88 bits, so it is formed exactly and rounded twice by hand.
// Exact for every finite `sum` whose mean is a normal float (all sums of counts are).
inline float NeighbourMean(float sum)
{
    constexpr std::uint64_t SeventhSignificand = 10540996613548315209ull;  // round(2^66 / 7)
    if (sum == 0.0f || !std::isfinite(sum))
        return sum;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(sum);
    const std::uint32_t biased = (bits >> 23) & 0xFFu;
    if (biased == 0)
        return sum / 7.0f;  // subnormal sums are not whole numbers: never asked for
    // |sum| = significand * 2^exponent with a 24-bit significand.
    const std::uint64_t significand = (bits & 0x7FFFFFu) | 0x800000u;
    int exponent = int(biased) - 150 - 66;
    const unsigned __int128 product = static_cast<unsigned __int128>(significand) * SeventhSignificand;
    const unsigned __int128 extended = paint_detail::RoundToBits(product, 64, exponent);
    const auto single = static_cast<std::uint32_t>(paint_detail::RoundToBits(extended, 24, exponent));
    // single is 2^23 to 2^24; a carry to 2^24 moves into the exponent field by itself.
    const int resultBiased = exponent + 23 + 127;
    if (resultBiased < 1 || resultBiased > 253)
        return std::copysign(std::ldexp(static_cast<float>(single), exponent), sum);
    const std::uint32_t magnitude = (std::uint32_t(resultBiased) << 23) + (single - 0x800000u);
    return std::bit_cast<float>(magnitude | (bits & 0x80000000u));
}
