#include "poster_output.h"

#include <bit>
#include <span>
#include <vector>

std::string_view PosterGridAsBytes(const PosterGrid& poster)
{
    // Both processors the program is built for (x86-64 and ARM64) keep int32 little-endian.
    static_assert(std::endian::native == std::endian::little);
    const std::span<const std::int32_t> cells = poster.Cells();
    return {reinterpret_cast<const char*>(cells.data()), cells.size() * sizeof(std::int32_t)};
}
