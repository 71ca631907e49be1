#pragma once
// The colour sums of the cells: for each channel, the sum over the vertices of the hits credited to
// the vertex times its colour's channel (0 to 255). Exact in 64 bits: a cell holds at most 2^31
// hits.

#include <cstdint>
#include <vector>

#include "vertex_credits.h"
#include "vertex_palette.h"

struct ColorSum {
    std::uint64_t R = 0;
    std::uint64_t G = 0;
    std::uint64_t B = 0;
    std::uint64_t Credited = 0;  // the hits credited to any vertex, which the sums are made of

    bool operator==(const ColorSum&) const = default;
};

// Cell `cell` (x-major, as HitGrid).
ColorSum CellColorSum(const VertexCredits& credits, const VertexPalette& palette, std::int32_t cell);

// Cells first to first + count - 1 into sums[0] to sums[count - 1].
void AddColorSums(const VertexCredits& credits, const VertexPalette& palette, std::int32_t first, std::int32_t count,
                  ColorSum* sums);

// Every cell, x-major as HitGrid.
std::vector<ColorSum> ColorSums(const VertexCredits& credits, const VertexPalette& palette);
