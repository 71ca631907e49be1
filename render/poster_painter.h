#pragma once
// The picture at poster size: (500 K) x (500 K) pixels from a poster's counts (poster_grid.h), each
// pixel by the rule its scheme has in the picture, read on the poster's cells: the count schemes by
// the cell's count against the poster's largest count, the shadow schemes by the poster's
// neighbouring cells. The one-pixel black frame goes around the poster as around the picture.
// The schemes by vertex paint from the poster's colour sums (PosterGrid::KeepColorSums), by their
// rule against the poster's largest count; a poster without them paints those schemes grey, as a
// picture without credits does.
//
// The gray schemes by count and "Gray Neighbor Shadows" also paint in 16 bits: the same rule with
// GrayLevel16 in place of GrayColor, so that a gray ramp over more than 255 values keeps them apart.

#include <cstdint>
#include <string>
#include <vector>

#include "color.h"
#include "poster_grid.h"
#include "vertex_palette.h"
#include "vertex_schemes.h"

// The palette's colours as the poster's colour sums take them.
PosterVertexColors PosterColorsOf(const VertexPalette& palette);

class PosterPainter {
public:
    // Why `scheme` cannot be painted at poster size (in 16 bits when `sixteenBits`), or empty when
    // it can.
    static std::string Refusal(const std::string& scheme, bool sixteenBits = false);

    // `scheme` must be one Refusal accepts; `colorMultiplier` as the model's.
    PosterPainter(const PosterGrid& poster, const std::string& scheme, std::int32_t colorMultiplier,
                  bool sixteenBits = false);

    // Row y (0 to Side() - 1), pixel x at row[x], for x from 0 to Side() - 1: a TColor, or in
    // 16 bits the gray level (0 to 65535) of all three channels.
    void PaintRow(std::int32_t y, std::uint32_t* row);

private:
    enum class Family {
        CountTimesMultiplier,
        DistanceFromMax,
        LogOfCount,
        LogFromMax,
        FauxShadows,
        Neighbour,
        ByVertex
    };
    using Sample = std::uint32_t (*)(std::int32_t value, std::int32_t range);
    std::uint32_t CountSample(std::int32_t h);
    std::uint32_t NeighbourSample(std::int32_t x, std::int32_t y, std::int32_t h) const;
    std::uint32_t VertexSample(std::int32_t x, std::int32_t y, std::int32_t h);

    const PosterGrid& poster_;
    Family family_;
    Sample sample_;
    std::uint32_t white_;
    std::int32_t multiplier_;
    double maxHits_;
    // The samples of small counts, worked out as they are met (count schemes only).
    std::vector<std::uint32_t> countSamples_;
    // The schemes by vertex: their brightness rule, and the brightness of small counts as met.
    VertexBrightness brightness_ = VertexBrightness::Log;
    std::vector<double> brightnesses_;
};
