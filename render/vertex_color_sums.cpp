/*
 * Turns a sweep's vertex credits and a palette into per-cell colour sums. CellColorSum does one
 * cell and ColorSums does every cell, both through AddColorSums. AddColorSums adds onto the sums
 * it is given, so they must start at zero, as a default ColorSum does.
 */
#include "vertex_color_sums.h"

#include <algorithm>

ColorSum CellColorSum(const VertexCredits& credits, const VertexPalette& palette, std::int32_t cell)
{
    ColorSum sum;
    AddColorSums(credits, palette, cell, 1, &sum);
    return sum;
}

// Vertex by vertex, so that each layer is read in order, a stretch of cells at a time.
void AddColorSums(const VertexCredits& credits, const VertexPalette& palette, std::int32_t first, std::int32_t count,
                  ColorSum* sums)
{
    // Cells are read at most 512 at a time into a stack buffer; for example, a count of 1300 takes
    // stretches of 512, 512 and 276.
    constexpr std::int32_t Stretch = 512;
    std::uint32_t stretch[Stretch];
    for (std::int32_t start = 0; start < count; start += Stretch) {
        const std::int32_t cells = std::min(Stretch, count - start);
        for (std::int32_t v = 0; v < credits.Vertices(); ++v) {
            credits.Credits(v, first + start, cells, stretch);
            // The palette is indexed by vertex, so credits.Vertices() must be at most VertexSlots,
            // the palette's size.
            const TColor color = palette[static_cast<std::size_t>(v)];
            const std::uint64_t red = RedOf(color);
            const std::uint64_t green = GreenOf(color);
            const std::uint64_t blue = BlueOf(color);
            for (std::int32_t i = 0; i < cells; ++i) {
                const std::uint64_t credit = stretch[i];
                ColorSum& sum = sums[start + i];
                // Each product is at most 2^32 - 1 times 255, which 64 bits hold.
                sum.R += credit * red;
                sum.G += credit * green;
                sum.B += credit * blue;
                sum.Credited += credit;
            }
        }
    }
}

std::vector<ColorSum> ColorSums(const VertexCredits& credits, const VertexPalette& palette)
{
    std::vector<ColorSum> sums(CellCount);
    AddColorSums(credits, palette, 0, CellCount, sums.data());
    return sums;
}
