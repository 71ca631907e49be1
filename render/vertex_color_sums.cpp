#include "vertex_color_sums.h"

ColorSum CellColorSum(const VertexCredits& credits, const VertexPalette& palette, std::int32_t cell)
{
    ColorSum sum;
    AddColorSums(credits, palette, cell, 1, &sum);
    return sum;
}

// Vertex by vertex, so that each layer is read in order.
void AddColorSums(const VertexCredits& credits, const VertexPalette& palette, std::int32_t first, std::int32_t count,
                  ColorSum* sums)
{
    for (std::int32_t v = 0; v < credits.Vertices(); ++v) {
        const TColor color = palette[static_cast<std::size_t>(v)];
        const std::uint64_t red = RedOf(color);
        const std::uint64_t green = GreenOf(color);
        const std::uint64_t blue = BlueOf(color);
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint64_t credit = credits.Credit(v, first + i);
            ColorSum& sum = sums[i];
            sum.R += credit * red;
            sum.G += credit * green;
            sum.B += credit * blue;
            sum.Credited += credit;
        }
    }
}

std::vector<ColorSum> ColorSums(const VertexCredits& credits, const VertexPalette& palette)
{
    std::vector<ColorSum> sums(CellCount);
    AddColorSums(credits, palette, 0, CellCount, sums.data());
    return sums;
}
