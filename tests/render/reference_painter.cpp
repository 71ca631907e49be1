/*
 * Paints the picture by the literal rule for each pixel, as the baseline the fast painter's output
 * is compared with. ReferencePaintGrid looks up the scheme's index again for every pixel.
 * PixelColor applies that scheme's rule to the cell's count, MaxHits and ColorMultiplier, and
 * reports whether the pixel is set at all. NeighbourValue supplies the two neighbour schemes. The
 * frame is drawn last, over whatever was painted.
 */
#include "reference_painter.h"

#include <cfloat>
#include <cmath>

#include "color_ramps.h"
#include "color_schemes.h"
#include "grid_painter.h"
#include "paint_arithmetic.h"

namespace {

// The neighbour schemes' ramp value, evaluated as the x87 unit did wherever this machine has its
// 64-bit-significand long double: mean = S * (1/7 held to 64 bits) rounded to 64 bits and then to
// single, and the quotient (mean - h) / h in extended precision.
std::int32_t NeighbourValue(const TChaosModel& model, std::int32_t x, std::int32_t y)
{
    const std::int32_t h = model.Cell(x, y);
    // The sum is rounded to single precision after each addition, so counts from 2^21 up can give
    // a sum that differs from the exact one.
    float sum = 0.0f;
    for (std::int32_t i = x - 1; i <= x + 1; ++i)
        for (std::int32_t j = y - 1; j <= y + 1; ++j)
            if (i != x || j != y)
                sum = static_cast<float>(static_cast<double>(sum) + model.Cell(i, j));
#if LDBL_MANT_DIG == 64
    const long double seventh = 1.0L / 7.0L;
    const float mean = static_cast<float>(static_cast<long double>(sum) * seventh);
    const long double quotient = (static_cast<long double>(mean) - h) / h;
    return Trunc32(static_cast<double>(std::trunc(quotient)));
#else
    // Without the 64-bit significand, the shared NeighbourMean gives the single-precision mean,
    // and the quotient is taken in double.
    const float mean = NeighbourMean(sum);
    return Trunc32((static_cast<double>(mean) - h) / h);
#endif
}

// Any index past the last scheme falls through to the end, which sets painted to false, so only
// the frame appears.
TColor PixelColor(const TChaosModel& model, std::size_t scheme, std::int32_t x, std::int32_t y, bool& painted)
{
    const std::int32_t h = model.Cell(x, y);
    const double M = model.MaxHits;
    const std::int32_t m = model.ColorMultiplier;
    // The neighbour rule reads all eight surrounding cells, so the ring of rows and columns 0 and
    // 499 is left unset.
    const bool inner = x >= 1 && x <= 498 && y >= 1 && y <= 498;
    painted = true;
    switch (scheme) {
    case 0:
        return HueColor(WrapMul32(h, m), Trunc32(M));
    case 1:
        return HueColor(Trunc32((M - h) * m), Trunc32(M));
    case 2:
        return GrayColor(WrapMul32(h, m), Trunc32(M));
    case 3:
        return GrayColor(Trunc32((M - h) * m), Trunc32(M));
    case 4:
        // This rule compares each cell with its up-left neighbour, so x 0 or y 0 stays unset; h 3
        // against a neighbour of 5 gives black.
        painted = x >= 1 && y >= 1;
        return painted && model.Cell(x - 1, y - 1) > h ? ColorBlack : ColorWhite;
    case 5:
        // Zero hits is black because log 0 has no value; with MaxHits 1000 and h 10 this gives hue
        // 230 of 690.
        return h == 0 ? ColorBlack : HueColor(Trunc32(std::log(double(h)) * 100), Trunc32(std::log(M) * 100));
    case 6:
        return h == M ? ColorBlack : HueColor(Trunc32(std::log(M - h) * 100), Trunc32(std::log(M) * 100));
    case 7:
        return h == 0 ? ColorBlack : GrayColor(Trunc32(std::log(double(h)) * 100), Trunc32(std::log(M) * 100));
    case 8:
        return h == M ? ColorBlack : GrayColor(Trunc32(std::log(M - h) * 100), Trunc32(std::log(M) * 100));
    case 9:
        painted = inner;
        return !inner || h == 0 ? ColorBlack : GrayColor(NeighbourValue(model, x, y), m);
    case 10:
        painted = inner;
        return !inner || h == 0 ? ColorBlack : HueColor(NeighbourValue(model, x, y), m);
    }
    painted = false;
    return ColorBlack;
}

}  // namespace

void ReferencePaintGrid(const TChaosModel& model, const std::string& scheme, PixelSink& sink)
{
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        for (std::int32_t y = 0; y < PictureSize; ++y) {
            std::size_t index = 0;
            while (index < ColorSchemes.size() && scheme != ColorSchemes[index].Key)
                ++index;
            bool painted = false;
            const TColor color = PixelColor(model, index, x, y, painted);
            if (painted)
                sink.SetPixel(x, y, color);
        }
    }
    DrawFrame(sink);
}
