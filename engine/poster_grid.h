#pragma once
// A poster: the hits of a sweep counted on a grid K times finer than the picture in each direction,
// (500 K) x (500 K) cells for K = 2, 4, 8 or 16. A point (x, y) inside the picture counts in cell
// (trunc(x K), trunc(y K)); K being a power of two, x K is exact, so the K x K block of poster cells
// under picture cell (X, Y) holds exactly the hits of that cell. Cells saturate at the int32 limit,
// as the picture's do (a block then sums to more than its saturated picture cell).
//
// For the schemes by vertex a poster can also keep, per cell, the sums over its hits of the red,
// green and blue of the vertex that made each hit (24 bytes a cell, exact in 64 bits): the colour
// sums the picture makes from its credits, which a poster would need a credit layer per vertex for.
// A hit that finds its cell saturated adds to neither, so the sums are always those of Cell()'s hits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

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

// The channel sums of one poster cell.
struct PosterColorSum {
    std::uint64_t R = 0;
    std::uint64_t G = 0;
    std::uint64_t B = 0;
};

// The bytes a poster's colour sums take beyond its counts.
constexpr std::uint64_t PosterColorSumBytes(std::int32_t factor)
{
    return PosterGridBytes(factor) / sizeof(std::int32_t) * sizeof(PosterColorSum);
}

// Red, green and blue (0 to 255) of each vertex slot, for the colour sums.
struct PosterVertexColors {
    std::array<std::uint8_t, VertexSlots> R{};
    std::array<std::uint8_t, VertexSlots> G{};
    std::array<std::uint8_t, VertexSlots> B{};
};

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

    // From now on each hit also adds its vertex's colour to its cell's sums. Throws std::bad_alloc
    // when the memory cannot be had.
    void KeepColorSums(const PosterVertexColors& colors);
    bool KeepsColorSums() const { return !sums_.empty(); }
    // Cell (x, y)'s sums; only while KeepsColorSums().
    const PosterColorSum& ColorSumAt(std::int32_t x, std::int32_t y) const
    {
        return sums_[std::size_t(x) * std::size_t(side_) + y];
    }

    // One hit of vertex `vertex` at poster cell (x, y): the count saturates at the int32 limit.
    void AddHit(std::int32_t x, std::int32_t y, std::int32_t vertex)
    {
        const std::size_t at = std::size_t(x) * std::size_t(side_) + y;
        std::int32_t& cell = cells_[at];
        if (cell == std::numeric_limits<std::int32_t>::max())
            return;
        ++cell;
        if (!sums_.empty()) {
            PosterColorSum& sum = sums_[at];
            sum.R += colors_.R[std::size_t(vertex)];
            sum.G += colors_.G[std::size_t(vertex)];
            sum.B += colors_.B[std::size_t(vertex)];
        }
    }

private:
    std::int32_t factor_;
    std::int32_t side_;
    std::unique_ptr<ZeroedPages> pages_;  // zeroed by the system, touched only where counted
    std::int32_t* cells_;
    std::vector<PosterColorSum> sums_;
    PosterVertexColors colors_;
};
