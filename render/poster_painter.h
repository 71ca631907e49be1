#pragma once
// The picture at poster size: (500 K) x (500 K) pixels from a poster's counts (poster_grid.h), each
// pixel by the rule its scheme has in the picture, read on the poster's cells: the count schemes by
// the cell's count against the poster's largest count, the shadow schemes by the poster's
// neighbouring cells. The one-pixel black frame goes around the poster as around the picture.
// The schemes by vertex need credits at poster size, which a poster does not keep.

#include <cstdint>
#include <string>
#include <vector>

#include "color.h"
#include "poster_grid.h"

class PosterPainter {
public:
    // Why `scheme` cannot be painted at poster size, or empty when it can.
    static std::string Refusal(const std::string& scheme);

    // `scheme` must be one Refusal accepts; `colorMultiplier` as the model's.
    PosterPainter(const PosterGrid& poster, const std::string& scheme, std::int32_t colorMultiplier);

    // Row y (0 to Side() - 1), pixel x at row[x], for x from 0 to Side() - 1.
    void PaintRow(std::int32_t y, TColor* row);

private:
    enum class Family { CountTimesMultiplier, DistanceFromMax, LogOfCount, LogFromMax, FauxShadows, Neighbour };
    TColor CountColor(std::int32_t h);
    TColor NeighbourColor(std::int32_t x, std::int32_t y, std::int32_t h) const;

    const PosterGrid& poster_;
    Family family_;
    TColor (*ramp_)(std::int32_t value, std::int32_t range);
    std::int32_t multiplier_;
    double maxHits_;
    // The colours of small counts, worked out as they are met (count schemes only).
    std::vector<TColor> countColors_;
};
