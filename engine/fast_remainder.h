#pragma once
// r % n without a division, for the vertex choice: r is a generator result (below 2^31) and n a
// vertex count (1 to VertexSlots), both fixed for a whole sweep.

#include <cstdint>

class FastRemainder {
public:
    explicit constexpr FastRemainder(std::uint32_t n) : divisor_(n)
    {
        // Granlund and Montgomery: with l = ceil(log2 n) and magic = ceil(2^(31 + l) / n),
        // floor(r * magic / 2^(31 + l)) = floor(r / n) for every r below 2^31, because the rounding
        // error magic * n - 2^(31 + l) is below n <= 2^l. magic <= 2^32, so r * magic < 2^63.
        std::uint32_t log2Ceil = 0;
        while ((std::uint32_t{1} << log2Ceil) < n)
            ++log2Ceil;
        shift_ = 31 + log2Ceil;
        magic_ = ((std::uint64_t{1} << shift_) + n - 1) / n;
        twiceDivisor_ = std::uint64_t{2} * n;
    }

    // Exact for 0 <= r < 2^31 and 1 <= n <= 2^31.
    constexpr std::uint32_t Remainder(std::uint32_t r) const
    {
        std::uint32_t quotient = static_cast<std::uint32_t>((std::uint64_t{r} * magic_) >> shift_);
        return r - quotient * divisor_;
    }

    // 2 * (r % n) from 2 * r, for tables of pairs: the doubled index comes out of the arithmetic
    // itself instead of a further doubling and widening. The quotient is the same fraction with
    // numerator and denominator doubled, and 2r < 2^32 with magic <= 2^32 keeps the product
    // within 64 bits.
    constexpr std::uint64_t TwiceRemainder(std::uint64_t twiceR) const
    {
        std::uint64_t quotient = (twiceR * magic_) >> (shift_ + 1);
        return twiceR - quotient * twiceDivisor_;
    }

    constexpr std::uint32_t Divisor() const { return divisor_; }
    // Remainder's quotient is (r * Magic()) >> Shift(), for code that does it lane by lane.
    constexpr std::uint64_t Magic() const { return magic_; }
    constexpr std::uint32_t Shift() const { return shift_; }

private:
    std::uint64_t magic_ = 0;
    std::uint32_t shift_ = 0;
    std::uint32_t divisor_ = 1;
    std::uint64_t twiceDivisor_ = 2;
};
