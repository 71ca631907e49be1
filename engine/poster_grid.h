#pragma once
// A poster: the hits of a sweep counted on a grid K times finer than the picture in each direction,
// (500 K) x (500 K) cells for K = 2, 4, 8 or 16. A point (x, y) inside the picture counts in cell
// (trunc(x K), trunc(y K)); K being a power of two, x K is exact, so the K x K block of poster cells
// under picture cell (X, Y) holds exactly the hits of that cell. Cells saturate at the int32 limit,
// as the picture's do (a block then sums to more than its saturated picture cell).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "chaos_model.h"
#include "zeroed_pages.h"

inline constexpr std::array<std::int32_t, 4> PosterFactors = {2, 4, 8, 16};

constexpr bool IsPosterFactor(std::int32_t factor)
{
    for (std::int32_t k : PosterFactors)
        if (k == factor)
            return true;
    return false;
}

// The bytes a poster's counts take: (500 K)^2 int32.
constexpr std::uint64_t PosterGridBytes(std::int32_t factor)
{
    const std::uint64_t side = std::uint64_t(PictureSize) * std::uint64_t(factor);
    return side * side * sizeof(std::int32_t);
}

class PosterGrid {
public:
    // Every cell 0. `factor` must be one of PosterFactors; throws std::bad_alloc when the memory
    // cannot be had.
    explicit PosterGrid(std::int32_t factor);

    std::int32_t Factor() const { return factor_; }
    // Cells along each side: 500 K.
    std::int32_t Side() const { return side_; }
    // x-major, as the picture's grid: cell (x, y) is element x * Side() + y.
    std::int32_t& Cell(std::int32_t x, std::int32_t y) { return cells_[std::size_t(x) * std::size_t(side_) + y]; }
    std::int32_t Cell(std::int32_t x, std::int32_t y) const { return cells_[std::size_t(x) * std::size_t(side_) + y]; }
    std::span<const std::int32_t> Cells() const { return {cells_, std::size_t(side_) * std::size_t(side_)}; }
    // The largest count, never below 1 (as the picture's MaxHits).
    double MaxHits() const;

private:
    std::int32_t factor_;
    std::int32_t side_;
    std::unique_ptr<ZeroedPages> pages_;  // zeroed by the system, touched only where counted
    std::int32_t* cells_;
};
