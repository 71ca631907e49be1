#include "grid_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <emmintrin.h>

#include "color_ramps.h"
#include "paint_arithmetic.h"

// The picture is defined pixel by pixel (x outer, y inner, one colour rule per scheme). This file
// keeps that definition but does the work once per paint where it can: the scheme is chosen once,
// colours of recurring counts come from a table filled on first use by the very same rule, the
// neighbour schemes settle most pixels with an integer comparison, and the colours are worked out
// in the grid's memory order and then copied into the image four by four. Every shortcut below yields the colour the per-pixel rule
// yields; the tests compare the result with a plain per-pixel painter.

namespace {

// No colour has its top byte set, so this marks a table entry not yet computed.
constexpr TColor Unset = 0xFFFFFFFFu;
// Counts below this many get a table entry; the table is per paint, so it costs a fill each time.
constexpr std::int32_t CountTableLimit = 1 << 16;
// Shadow-scheme ramp values (-1 for an isolated pixel, small quotients above) with table entries.
constexpr std::int32_t QuotientTableSize = 1024;

struct Area {
    std::int32_t xFirst, xLast, yFirst, yLast;
};
constexpr Area WholePicture{0, PictureSize - 1, 0, PictureSize - 1};

// The colours of one paint, laid out like the grid (pixel (x, y) at x * PictureSize + y) so that
// the schemes read and write memory in order; one per thread, reused from paint to paint.
using ColourGrid = std::array<TColor, CellCount>;
ColourGrid& ColourBuffer()
{
    thread_local const std::unique_ptr<ColourGrid> buffer = std::make_unique<ColourGrid>();
    return *buffer;
}

// Copies the x-major colours into the row-major image, four by four pixels at a time.
void TransposeInto(const TColor* colours, TColor* pixels)
{
    static_assert(PictureSize % 4 == 0);
    for (std::int32_t x = 0; x < PictureSize; x += 4) {
        const TColor* column = colours + std::size_t(x) * PictureSize;
        for (std::int32_t y = 0; y < PictureSize; y += 4) {
            __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + y));
            __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + PictureSize + y));
            __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 2 * PictureSize + y));
            __m128i c3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 3 * PictureSize + y));
            const __m128i t0 = _mm_unpacklo_epi32(c0, c1);  // (x, y) (x+1, y) (x, y+1) (x+1, y+1)
            const __m128i t1 = _mm_unpacklo_epi32(c2, c3);
            const __m128i t2 = _mm_unpackhi_epi32(c0, c1);
            const __m128i t3 = _mm_unpackhi_epi32(c2, c3);
            c0 = _mm_unpacklo_epi64(t0, t1);
            c1 = _mm_unpackhi_epi64(t0, t1);
            c2 = _mm_unpacklo_epi64(t2, t3);
            c3 = _mm_unpackhi_epi64(t2, t3);
            TColor* row = pixels + std::size_t(y) * PictureSize + x;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), c0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + PictureSize), c1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * PictureSize), c2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 3 * PictureSize), c3);
        }
    }
}

// Runs `fillColumns(colours)`, which sets colours[x * PictureSize + y] for every pixel of the area
// from the grid alone, and puts those colours on the surface: straight into its pixels when it has
// them, or else through SetPixel in the order x outer, y inner. Both give the same picture.
template <class FillColumns>
void PaintArea(PixelSink& sink, Area area, FillColumns&& fillColumns)
{
    ColourGrid& colours = ColourBuffer();
    TColor* pixels = sink.Pixels();
    const bool wholePicture = area.xFirst == 0 && area.yFirst == 0 && area.xLast == PictureSize - 1 &&
                              area.yLast == PictureSize - 1;
    if (pixels != nullptr && !wholePicture) {
        // Pixels outside the area keep their colour through the whole-picture copy.
        for (std::int32_t x = 0; x < PictureSize; ++x)
            for (std::int32_t y = 0; y < PictureSize; ++y)
                if (x < area.xFirst || x > area.xLast || y < area.yFirst || y > area.yLast)
                    colours[std::size_t(x) * PictureSize + y] = pixels[std::size_t(y) * PictureSize + x];
    }
    fillColumns(colours.data());
    if (pixels != nullptr) {
        TransposeInto(colours.data(), pixels);
        sink.PixelsWritten();
        return;
    }
    for (std::int32_t x = area.xFirst; x <= area.xLast; ++x)
        for (std::int32_t y = area.yFirst; y <= area.yLast; ++y)
            sink.SetPixel(x, y, colours[std::size_t(x) * PictureSize + y]);
}

// Counts above the maximum do not occur, so a small maximum needs only a small table.
std::int32_t CountTableSize(double maxHits)
{
    if (maxHits >= 0.0 && maxHits < CountTableLimit - 1) return static_cast<std::int32_t>(maxHits) + 1;
    return CountTableLimit;
}

const std::int32_t* Grid(const TChaosModel& model) { return model.HitGrid.data(); }

// Schemes whose colour depends on the pixel's own count only. Each distinct count below the table
// size is coloured once, by the scheme's own rule (so the table is exact by construction), in a
// first pass; the second pass only looks colours up. Counts beyond the table are coloured directly.
template <class ColourOf>
void PaintByCount(const TChaosModel& model, PixelSink& sink, ColourOf colourOf)
{
    const std::uint32_t tableSize = static_cast<std::uint32_t>(CountTableSize(model.MaxHits));
    const auto table = std::make_unique<TColor[]>(tableSize);
    std::fill_n(table.get(), tableSize, Unset);
    const std::int32_t* grid = Grid(model);
    PaintArea(sink, WholePicture, [&](TColor* colours) {
        for (std::int32_t i = 0; i < CellCount; ++i) {
            const auto count = static_cast<std::uint32_t>(grid[i]);
            if (count < tableSize && table[count] == Unset) [[unlikely]]
                table[count] = colourOf(grid[i]);
        }
        for (std::int32_t i = 0; i < CellCount; ++i) {
            const auto count = static_cast<std::uint32_t>(grid[i]);
            colours[i] = count < tableSize ? table[count] : colourOf(grid[i]);
        }
    });
}

void PaintFauxShadows(const TChaosModel& model, PixelSink& sink)
{
    const std::int32_t* grid = Grid(model);
    PaintArea(sink, Area{1, PictureSize - 1, 1, PictureSize - 1}, [&](TColor* colours) {
        for (std::int32_t x = 1; x < PictureSize; ++x) {
            const std::int32_t* left = grid + (x - 1) * PictureSize;
            const std::int32_t* cells = left + PictureSize;
            TColor* out = colours + x * PictureSize;
            for (std::int32_t y = 1; y < PictureSize; ++y) out[y] = left[y - 1] > cells[y] ? ColorBlack : ColorWhite;
        }
    });
}

// The eight neighbours of (x, y) summed in single precision in their fixed order (left column top
// to bottom, the cells above and below, right column top to bottom). Each step is the exact sum,
// rounded once to single precision: the running sum is a whole number below 2^35 and a count is
// below 2^31, so their double sum is exact.
float NeighbourSum(const std::int32_t* grid, std::int32_t x, std::int32_t y)
{
    const std::int32_t* left = grid + (x - 1) * PictureSize;
    const std::int32_t* cells = left + PictureSize;
    const std::int32_t* right = cells + PictureSize;
    const std::int32_t order[8] = {left[y - 1], left[y], left[y + 1], cells[y - 1],
                                   cells[y + 1], right[y - 1], right[y], right[y + 1]};
    float sum = 0.0f;
    for (std::int32_t count : order) sum = static_cast<float>(static_cast<double>(sum) + count);
    return sum;
}

// The ramp value of a neighbour scheme, trunc((A - h) / h) with A the neighbour mean, h not 0.
std::int32_t NeighbourValue(const std::int32_t* grid, std::int32_t x, std::int32_t y, std::int32_t h)
{
    const float mean = NeighbourMean(NeighbourSum(grid, x, y));
    // In double as in extended precision: for 1 <= h < 2^31 and a mean that is 0 or at least 1/7
    // and below 2^52, mean - h is exact when mean >= h and lies strictly between -h and 0 when it
    // is smaller (so the quotient stays above -1); and the rounded quotient never reaches the next
    // integer up, because its distance to it is at least min(ulp(mean), 1) / h, far more than half
    // an ulp of the quotient. So the truncated quotient is the one the 64-bit evaluation gives.
    return Trunc32((static_cast<double>(mean) - h) / h);
}

// "Gray Neighbor Shadows" and "Color Neighbor Shadows": the ramp of the mean of the eight
// neighbours relative to the pixel's own count, with the colour multiplier as the ramp's period.
template <class Ramp>
void PaintNeighbourShadows(const TChaosModel& model, PixelSink& sink, Ramp ramp)
{
    const std::int32_t period = model.ColorMultiplier;
    const std::int32_t* grid = Grid(model);
    // The shortcuts below bound the single-precision sum by the integer total, which needs every
    // count to be 0 or more (the engine never makes a negative one).
    const bool noNegativeCount = std::ranges::none_of(model.HitGrid, [](std::int32_t c) { return c < 0; });
    std::vector<TColor> quotientColours(QuotientTableSize, Unset);
    auto colourOfValue = [&](std::int32_t value) {
        const std::uint32_t slot = static_cast<std::uint32_t>(value) + 1u;
        if (slot >= QuotientTableSize) return ramp(value, period);
        TColor& entry = quotientColours[slot];
        if (entry == Unset) entry = ramp(value, period);
        return entry;
    };
    const TColor isolated = colourOfValue(-1);
    const TColor even = colourOfValue(0);

    auto colourAt = [&](std::int32_t x, std::int32_t y) {
        const std::int32_t* cells = grid + x * PictureSize;
        const std::int32_t h = cells[y];
        if (h == 0) return ColorBlack;
        if (noNegativeCount) {
            const std::int32_t* left = cells - PictureSize;
            const std::int32_t* right = cells + PictureSize;
            const std::int64_t total = std::int64_t(left[y - 1]) + left[y] + left[y + 1] + cells[y - 1] +
                                       cells[y + 1] + right[y - 1] + right[y] + right[y + 1];
            // No neighbour hit: the mean is 0 and the quotient exactly -1.
            if (total == 0) return isolated;
            // The single-precision sum is within 2^-21 of the total, and the mean within 2^-22 of
            // a seventh of that sum, so total * (1 + 2^-18) < 14h puts the mean below 2h: a
            // quotient in [0, 1), value 0. This settles most pixels without any floating point.
            if (total + (total >> 18) + 1 < 14 * std::int64_t(h)) return even;
        }
        return colourOfValue(NeighbourValue(grid, x, y, h));
    };
    PaintArea(sink, Area{1, PictureSize - 2, 1, PictureSize - 2}, [&](TColor* colours) {
        for (std::int32_t x = 1; x < PictureSize - 1; ++x)
            for (std::int32_t y = 1; y < PictureSize - 1; ++y) colours[x * PictureSize + y] = colourAt(x, y);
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
