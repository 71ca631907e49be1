#include "grid_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "color_ramps.h"
#include "paint_arithmetic.h"

// The picture is defined pixel by pixel (x outer, y inner, one colour rule per scheme). This file
// keeps that definition but does the work once per paint where it can: the scheme is chosen once,
// colours of recurring counts come from a table filled on first use by the very same rule, and the
// pixels are written in blocks of columns so that the row-major image is filled a cache line at a
// time. Every shortcut below yields the colour the per-pixel rule yields; the tests compare it with
// a plain per-pixel painter.

namespace {

// No colour has its top byte set, so this marks a table entry not yet computed.
constexpr TColor Unset = 0xFFFFFFFFu;
// Counts below this many get a table entry; the tables are per paint, so they cost a fill each.
constexpr std::int32_t CountTableLimit = 1 << 16;
// Shadow-scheme ramp values (-1 for an isolated pixel, small quotients above) with table entries.
constexpr std::int32_t QuotientTableSize = 1024;
// Columns gathered before they are written out row by row (16 colours fill one cache line).
constexpr std::int32_t BlockWidth = 16;

struct Area {
    std::int32_t xFirst, xLast, yFirst, yLast;
};
constexpr Area WholePicture{0, PictureSize - 1, 0, PictureSize - 1};

// Runs `fillColumn(x, column)`, which sets column[y] for every y of the area, for every column of
// the area, and puts the colours on the surface: straight into its pixels when it has them, or
// else through SetPixel in the order x outer, y inner. Both give the same picture.
template <class FillColumn>
void PaintArea(PixelSink& sink, Area area, FillColumn&& fillColumn)
{
    if (TColor* pixels = sink.Pixels()) {
        std::vector<TColor> block(std::size_t(BlockWidth) * PictureSize);
        for (std::int32_t x0 = area.xFirst; x0 <= area.xLast; x0 += BlockWidth) {
            const std::int32_t width = std::min(BlockWidth, area.xLast - x0 + 1);
            for (std::int32_t i = 0; i < width; ++i) fillColumn(x0 + i, &block[std::size_t(i) * PictureSize]);
            for (std::int32_t y = area.yFirst; y <= area.yLast; ++y) {
                TColor* row = pixels + y * PictureSize + x0;
                for (std::int32_t i = 0; i < width; ++i) row[i] = block[std::size_t(i) * PictureSize + y];
            }
        }
        sink.PixelsWritten();
        return;
    }
    std::vector<TColor> column(PictureSize);
    for (std::int32_t x = area.xFirst; x <= area.xLast; ++x) {
        fillColumn(x, column.data());
        for (std::int32_t y = area.yFirst; y <= area.yLast; ++y) sink.SetPixel(x, y, column[y]);
    }
}

// The colour of a count by `colourOf`, remembered for counts below the table size. Exact by
// construction: an entry is whatever `colourOf` returned for that very count.
template <class ColourOf>
class CountColours {
public:
    CountColours(ColourOf colourOf, std::int32_t tableSize) : colourOf_(colourOf), table_(tableSize, Unset) {}

    TColor operator()(std::int32_t count)
    {
        if (static_cast<std::uint32_t>(count) >= table_.size()) return colourOf_(count);
        TColor& entry = table_[count];
        if (entry == Unset) entry = colourOf_(count);
        return entry;
    }

private:
    ColourOf colourOf_;
    std::vector<TColor> table_;
};

// Counts above the maximum do not occur, so a small maximum needs only a small table.
std::int32_t CountTableSize(double maxHits)
{
    if (maxHits >= 0.0 && maxHits < CountTableLimit - 1) return static_cast<std::int32_t>(maxHits) + 1;
    return CountTableLimit;
}

// Schemes whose colour depends on the pixel's own count only.
template <class ColourOf>
void PaintByCount(const TChaosModel& model, PixelSink& sink, ColourOf colourOf)
{
    CountColours<ColourOf> colours(colourOf, CountTableSize(model.MaxHits));
    PaintArea(sink, WholePicture, [&](std::int32_t x, TColor* column) {
        const std::int32_t* cells = &model.HitGrid[std::size_t(x) * PictureSize];
        for (std::int32_t y = 0; y < PictureSize; ++y) column[y] = colours(cells[y]);
    });
}

void PaintFauxShadows(const TChaosModel& model, PixelSink& sink)
{
    PaintArea(sink, Area{1, PictureSize - 1, 1, PictureSize - 1}, [&](std::int32_t x, TColor* column) {
        const std::int32_t* left = &model.HitGrid[std::size_t(x - 1) * PictureSize];
        const std::int32_t* cells = &model.HitGrid[std::size_t(x) * PictureSize];
        for (std::int32_t y = 1; y < PictureSize; ++y) column[y] = left[y - 1] > cells[y] ? ColorBlack : ColorWhite;
    });
}

// The eight neighbours of (x, y) summed in single precision in their fixed order (left column top
// to bottom, the cells above and below, right column top to bottom). Each step is the exact sum,
// rounded once to single precision: the running sum is a whole number below 2^35 and a count is
// below 2^31, so their double sum is exact.
float NeighbourSum(const std::int32_t* left, const std::int32_t* cells, const std::int32_t* right, std::int32_t y)
{
    const std::int32_t order[8] = {left[y - 1], left[y], left[y + 1], cells[y - 1],
                                   cells[y + 1], right[y - 1], right[y], right[y + 1]};
    float sum = 0.0f;
    for (std::int32_t count : order) sum = static_cast<float>(static_cast<double>(sum) + count);
    return sum;
}

// "Gray Neighbor Shadows" and "Color Neighbor Shadows": the ramp of the mean of the eight
// neighbours relative to the pixel's own count, with the colour multiplier as the ramp's period.
template <class Ramp>
void PaintNeighbourShadows(const TChaosModel& model, PixelSink& sink, Ramp ramp)
{
    const std::int32_t period = model.ColorMultiplier;
    // With no negative count, a single-precision sum stays exact while the integer total is below
    // 2^24 (no partial sum exceeds it), so the plain integer sum gives the same float.
    const bool noNegativeCount = std::ranges::none_of(model.HitGrid, [](std::int32_t c) { return c < 0; });
    std::vector<TColor> quotientColours(QuotientTableSize, Unset);

    PaintArea(sink, Area{1, PictureSize - 2, 1, PictureSize - 2}, [&](std::int32_t x, TColor* column) {
        const std::int32_t* left = &model.HitGrid[std::size_t(x - 1) * PictureSize];
        const std::int32_t* cells = &model.HitGrid[std::size_t(x) * PictureSize];
        const std::int32_t* right = &model.HitGrid[std::size_t(x + 1) * PictureSize];
        for (std::int32_t y = 1; y < PictureSize - 1; ++y) {
            const std::int32_t h = cells[y];
            if (h == 0) {
                column[y] = ColorBlack;
                continue;
            }
            const std::int64_t total = std::int64_t(left[y - 1]) + left[y] + left[y + 1] + cells[y - 1] +
                                       cells[y + 1] + right[y - 1] + right[y] + right[y + 1];
            const float sum = noNegativeCount && total < (std::int64_t(1) << 24)
                                  ? static_cast<float>(total)
                                  : NeighbourSum(left, cells, right, y);
            const float mean = NeighbourMean(sum);
            // In double as in extended precision: for 1 <= h < 2^31 and a mean that is 0 or at
            // least 1/7 and below 2^52, mean - h is exact when mean >= h, lies strictly between -h
            // and 0 when it is smaller (so the quotient stays above -1), and the rounded quotient
            // never reaches the next integer up, because its distance to it is at least
            // min(ulp(mean), 1) / h, far more than half an ulp of the quotient. The truncated
            // quotient is therefore the one the 64-bit evaluation gives.
            const std::int32_t value = Trunc32((static_cast<double>(mean) - h) / h);
            const std::uint32_t slot = static_cast<std::uint32_t>(value) + 1u;
            if (slot < QuotientTableSize) {
                TColor& entry = quotientColours[slot];
                if (entry == Unset) entry = ramp(value, period);
                column[y] = entry;
            } else {
                column[y] = ramp(value, period);
            }
        }
    });
}

}  // namespace

void PaintGrid(const std::string& scheme, PixelSink& sink)
{
    PaintGrid(ChaosModel, scheme, sink);
}

void PaintGrid(const TChaosModel& model, const std::string& scheme, PixelSink& sink)
{
    const std::string name = scheme;  // one paint, one name, whatever the sink does meanwhile
    const double maxHits = model.MaxHits;
    const std::int32_t multiplier = model.ColorMultiplier;
    const std::int32_t linearRange = Trunc32(maxHits);
    const std::int32_t logRange = Trunc32(std::log(maxHits) * 100.0);

    // In the "Red to Blue" direction (M - h) * m is a double product truncated once; exact, since
    // it is a whole number far below 2^53 for any count and multiplier the window allows.
    auto fromMax = [=](std::int32_t h) { return Trunc32((maxHits - h) * multiplier); };
    auto logOf = [](double x) { return Trunc32(std::log(x) * 100.0); };

    if (name == SchemeKeys[0]) {
        PaintByCount(model, sink, [=](std::int32_t h) { return HueColor(WrapMul32(h, multiplier), linearRange); });
    } else if (name == SchemeKeys[1]) {
        PaintByCount(model, sink, [=](std::int32_t h) { return HueColor(fromMax(h), linearRange); });
    } else if (name == SchemeKeys[2]) {
        PaintByCount(model, sink, [=](std::int32_t h) { return GrayColor(WrapMul32(h, multiplier), linearRange); });
    } else if (name == SchemeKeys[3]) {
        PaintByCount(model, sink, [=](std::int32_t h) { return GrayColor(fromMax(h), linearRange); });
    } else if (name == SchemeKeys[4]) {
        PaintFauxShadows(model, sink);
    } else if (name == SchemeKeys[5]) {
        PaintByCount(model, sink, [=](std::int32_t h) { return h == 0 ? ColorBlack : HueColor(logOf(h), logRange); });
    } else if (name == SchemeKeys[6]) {
        PaintByCount(model, sink, [=](std::int32_t h) {
            return h == maxHits ? ColorBlack : HueColor(logOf(maxHits - h), logRange);
        });
    } else if (name == SchemeKeys[7]) {
        PaintByCount(model, sink, [=](std::int32_t h) { return h == 0 ? ColorBlack : GrayColor(logOf(h), logRange); });
    } else if (name == SchemeKeys[8]) {
        PaintByCount(model, sink, [=](std::int32_t h) {
            return h == maxHits ? ColorBlack : GrayColor(logOf(maxHits - h), logRange);
        });
    } else if (name == SchemeKeys[9]) {
        PaintNeighbourShadows(model, sink, GrayColor);
    } else if (name == SchemeKeys[10]) {
        PaintNeighbourShadows(model, sink, HueColor);
    }
    DrawFrame(sink);
}

void DrawFrame(PixelSink& sink)
{
    constexpr std::int32_t Last = PictureSize - 1;
    sink.MoveTo(0, 0);
    sink.LineTo(0, Last);
    sink.LineTo(Last, Last);
    sink.LineTo(Last, 0);
    sink.LineTo(0, 0);
}
