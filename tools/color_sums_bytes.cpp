/*
 * Serialises the colour sums to bytes: each cell's R, G and B in turn, eight bytes each.
 */
#include "color_sums_bytes.h"

#include <cstdint>

std::string ColorSumsAsBytes(const std::vector<ColorSum>& sums)
{
    std::string bytes;
    bytes.reserve(sums.size() * 24);
    const auto put = [&bytes](std::uint64_t value) {
        // Shifts 0, 8, ..., 56 emit the lowest byte first, which gives little-endian order.
        for (int shift = 0; shift < 64; shift += 8)
            bytes.push_back(static_cast<char>(value >> shift & 0xFF));
    };
    for (const ColorSum& sum : sums) {
        put(sum.R);
        put(sum.G);
        put(sum.B);
    }
    return bytes;
}
