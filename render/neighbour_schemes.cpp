#include "scheme_painters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "paint_arithmetic.h"
#include "paint_helper.h"
#include "picture_transpose.h"

// The neighbour schemes settle nearly every pixel with integer comparisons, in vector registers
// where there are some, and share each paint with the helper thread (paint_helper.h).

namespace paint_detail {
namespace {

// The neighbour schemes, which do the most arithmetic per pixel, are cut into parts for the calling
// thread and a helper thread, which take them from opposite ends so as to write apart in the image:
// enough parts that the calling thread can take most of them when the helper is late, few enough
// that taking one costs nothing worth counting. The schemes that only look colours up and "Faux
// Shadows" are bound by memory traffic rather than arithmetic; measured, a second thread made them
// no faster and cost twice the CPU time, so they stay on the calling thread.
constexpr std::int32_t Parts = 25;

// The eight neighbours of (x, y) summed in single precision in their fixed order (left column top
// to bottom, the cells above and below, right column top to bottom). Each step is the exact sum,
// rounded once to single precision: the running sum is a whole number below 2^35 and a count is
// below 2^31, so their double sum is exact.
float NeighbourSum(const std::int32_t* grid, std::int32_t x, std::int32_t y)
{
    const std::int32_t* left = grid + (x - 1) * PictureSize;
    const std::int32_t* cells = left + PictureSize;
    const std::int32_t* right = cells + PictureSize;
    const std::int32_t order[8] = {left[y - 1],  left[y],      left[y + 1], cells[y - 1],
                                   cells[y + 1], right[y - 1], right[y],    right[y + 1]};
    float sum = 0.0f;
    for (std::int32_t count : order)
        sum = static_cast<float>(static_cast<double>(sum) + count);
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

// Below this bound every count and every sum of eight is a whole number that single precision holds
// exactly (8 * 2^21 = 2^24), and the rules of the neighbour schemes reduce to integer arithmetic.
constexpr std::int32_t SmallCountBits = 21;

// With all counts from 0 to 2^21 - 1 the sum S of the eight neighbours is exact, the mean A is S / 7
// rounded to single precision, and A is at least a whole number n exactly when S >= 7n: a multiple
// of 7 gives its seventh exactly, and any other S / 7 lies at least 1/7 from every whole number,
// more than half a unit in the last place of a float below 2^22. So for h > 0 the value
// trunc((A - h) / h) is -1 when S = 0, else max(0, q - 1) with q = S / (7h) in integers.
constexpr std::int32_t SmallNeighbourValue(std::int32_t sum, std::int32_t h)
{
    if (sum == 0)
        return -1;
    return std::max(0, sum / (7 * h) - 1);
}

// The colours of the neighbour schemes by ramp value. The ramp is periodic in the value with period
// |m|, so the colours of the values 0 to |m| - 1 are worked out once and repeated.
class ValueColors {
public:
    // Values from -1 to Size - 2 have a slot; slot 0 is black, for an empty cell.
    static constexpr std::int32_t Size = 1024;

    ValueColors(Ramp ramp, std::int32_t period)
    {
        slots_[0] = ColorBlack;
        slots_[1] = ramp(-1, period);
        // A period of 0 is a period of 1; one beyond the table never repeats within it.
        const std::int32_t repeat = period == 0 ? 1
                                    : period == std::numeric_limits<std::int32_t>::min()
                                        ? Size
                                        : std::min(std::abs(period), Size);
        for (std::int32_t v = 0; v < Size - 2; ++v)
            slots_[v + 2] = v < repeat ? ramp(v, period) : slots_[v + 2 - repeat];
    }
    // The slot of value v if there is one, else -1.
    static constexpr std::int32_t Slot(std::int32_t v) { return v >= -1 && v < Size - 2 ? v + 2 : -1; }
    TColor operator[](std::int32_t slot) const { return slots_[slot]; }

private:
    std::array<TColor, Size> slots_;
};

#if CGE_PAINT_SSE2
// The colours of the values the neighbour sweep settles in vector registers: most pixels have a
// value of -1 (no neighbour hit) or 0, and a few have a value from 1 to FlipCount. Value k means
// S >= (k + 1) * 7h; the colour is built from the colour of value 0 by flipping in the difference
// to the next value's colour at each multiple of 7h that S reaches (the masks are nested, so each
// flip undoes part of the one before).
struct NeighbourColors {
    static constexpr std::int32_t FlipCount = 3;
    __m128i ValueZero;
    __m128i IsolatedFlip;      // to the colour of value -1
    __m128i Flips[FlipCount];  // from value k to value k + 1
};

// The colours of cells (x, y) to (x, y + 3) from their counts and their neighbour sums, under the
// small-count rule. A lane whose value lies beyond the flips is marked in `beyond`.
inline __m128i NeighbourColors4(__m128i sum, __m128i h, const NeighbourColors& colors, int& beyond)
{
    const __m128i zero = _mm_setzero_si128();
    // Multiples of h by adding, as SSE2 has no 32-bit multiply.
    const __m128i sevenH = _mm_sub_epi32(_mm_slli_epi32(h, 3), h);
    __m128i bound = _mm_add_epi32(sevenH, sevenH);
    const __m128i empty = _mm_cmpeq_epi32(h, zero);
    const __m128i color = _mm_andnot_si128(
        empty, _mm_xor_si128(colors.ValueZero, _mm_and_si128(_mm_cmpeq_epi32(sum, zero), colors.IsolatedFlip)));
    // Nearly always every lane has S < 14h (a value of 0 or -1) or is empty.
    __m128i below = _mm_cmpgt_epi32(bound, sum);
    if (_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(below, empty))) == 0xF) [[likely]] {
        beyond = 0;
        return color;
    }
    __m128i flipped = zero;
    for (std::int32_t k = 0; k < NeighbourColors::FlipCount; ++k) {
        flipped = _mm_xor_si128(flipped, _mm_andnot_si128(below, colors.Flips[k]));
        bound = _mm_add_epi32(bound, sevenH);
        below = _mm_cmpgt_epi32(bound, sum);  // S < (k + 3) * 7h
    }
    beyond = ~_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(below, empty))) & 0xF;
    return _mm_xor_si128(color, _mm_andnot_si128(empty, flipped));
}

// Paints rows y to y + 3 of columns 1 to 498 of a neighbour scheme under the small-count rule,
// sweeping right with each column's sums of three cells carried along, so that every column is
// summed once and the image is written row by row. Pixels with a value beyond the flips are listed
// in `beyond` as (x * PictureSize + y) * 16 + a mask of the four rows. Returns the bitwise or of
// the counts of those pixels, so that the caller can tell whether the rule held.
__m128i PaintNeighbourRows(const std::int32_t* grid, std::int32_t y, TColor* pixels, const NeighbourColors& colors,
                           std::vector<std::int32_t>& beyond)
{
    const std::int32_t* rows = grid + y;  // rows + x * PictureSize is cell (x, y)
    // A column's sums of three cells, and its own counts.
    auto columnSum = [rows](std::int32_t x, __m128i& counts) {
        const std::int32_t* cells = rows + std::size_t(x) * PictureSize;
        counts = Load(cells);
        return _mm_add_epi32(_mm_add_epi32(Load(cells - 1), counts), Load(cells + 1));
    };
    __m128i h;
    __m128i rightCounts;
    __m128i leftSum = columnSum(0, h);
    __m128i ownSum = columnSum(1, h);
    __m128i countBits = _mm_setzero_si128();
    auto next = [&](std::int32_t x) {
        const __m128i rightSum = columnSum(x + 1, rightCounts);
        const __m128i sum = _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(leftSum, ownSum), rightSum), h);
        leftSum = ownSum;
        ownSum = rightSum;
        countBits = _mm_or_si128(countBits, h);
        int lanes;
        const __m128i color = NeighbourColors4(sum, h, colors, lanes);
        if (lanes != 0) [[unlikely]]
            beyond.push_back((x * PictureSize + y) * 16 + lanes);
        h = rightCounts;
        return color;
    };
    // 498 painted columns: 124 blocks of four, then two.
    static_assert((Last - 1) % 4 == 2);
    std::int32_t x = 1;
    for (; x + 3 < Last; x += 4) {
        const __m128i c0 = next(x);
        const __m128i c1 = next(x + 1);
        const __m128i c2 = next(x + 2);
        const __m128i c3 = next(x + 3);
        StoreTransposed(pixels, x, y, c0, c1, c2, c3);
    }
    const __m128i c0 = next(x);
    const __m128i c1 = next(x + 1);
    const __m128i t0 = _mm_unpacklo_epi32(c0, c1);
    const __m128i t2 = _mm_unpackhi_epi32(c0, c1);
    TColor* row = pixels + At(x, y);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row), t0);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + PictureSize), _mm_srli_si128(t0, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + 2 * PictureSize), t2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + 3 * PictureSize), _mm_srli_si128(t2, 8));
    return countBits;
}
#endif

}  // namespace

// "Gray Neighbor Shadows" and "Color Neighbor Shadows": the ramp of the mean of the eight
// neighbours relative to the pixel's own count, with the colour multiplier as the ramp's period.
void PaintNeighbourShadows(const TChaosModel& model, PixelSink& sink, Ramp ramp)
{
    const std::int32_t period = model.ColorMultiplier;
    const std::int32_t* grid = Grid(model);
    const ValueColors colors(ramp, period);
    auto colorOfValue = [&](std::int32_t value) {
        const std::int32_t slot = ValueColors::Slot(value);
        return slot >= 0 ? colors[slot] : ramp(value, period);
    };
    // The literal rule, in floating point, for grids with large or negative counts.
    auto exactColorAt = [&](std::int32_t x, std::int32_t y) {
        const std::int32_t h = grid[std::size_t(x) * PictureSize + y];
        return h == 0 ? ColorBlack : colorOfValue(NeighbourValue(grid, x, y, h));
    };
    // The same for small counts, in integers.
    auto smallColorAt = [&](std::int32_t x, std::int32_t y) {
        const std::int32_t* cells = grid + std::size_t(x) * PictureSize + y;
        const std::int32_t h = cells[0];
        if (h == 0)
            return ColorBlack;
        const std::int32_t* left = cells - PictureSize;
        const std::int32_t* right = cells + PictureSize;
        const std::int32_t sum = left[-1] + left[0] + left[1] + cells[-1] + cells[1] + right[-1] + right[0] + right[1];
        return colorOfValue(SmallNeighbourValue(sum, h));
    };
    // Any count outside 0 to 2^21 - 1 sets a bit at or above bit 21 (a negative one the sign bit).
    auto small = [](std::uint32_t countBits) { return (countBits >> SmallCountBits) == 0; };
    // The cells of the border are only ever neighbours.
    std::uint32_t borderBits = 0;
    for (std::int32_t i = 0; i < PictureSize; ++i)
        borderBits |= std::uint32_t(grid[i]) | std::uint32_t(grid[std::size_t(Last) * PictureSize + i]) |
                      std::uint32_t(grid[std::size_t(i) * PictureSize]) |
                      std::uint32_t(grid[std::size_t(i) * PictureSize + Last]);

    PaintSquare(sink, 1, Last - 1, [&](TColor* pixels) {
        bool smallCounts = small(borderBits);
        if (smallCounts) {
#if CGE_PAINT_SSE2
            NeighbourColors vectorColors;
            vectorColors.ValueZero = _mm_set1_epi32(std::int32_t(colorOfValue(0)));
            vectorColors.IsolatedFlip = _mm_set1_epi32(std::int32_t(colorOfValue(-1) ^ colorOfValue(0)));
            for (std::int32_t k = 0; k < NeighbourColors::FlipCount; ++k)
                vectorColors.Flips[k] = _mm_set1_epi32(std::int32_t(colorOfValue(k + 1) ^ colorOfValue(k)));
            // Rows 1 to 498 in strips of four, the last strip moved back to end at row 498.
            constexpr std::int32_t StripCount = (Last - 1 + 3) / 4;
            static_assert(StripCount % Parts == 0);
            std::array<std::vector<std::int32_t>, Parts> beyond;
            std::array<std::uint32_t, Parts> partBits;
            RunInParts(Parts, [&](std::int32_t part) {
                __m128i bits = _mm_setzero_si128();
                for (std::int32_t strip = part * (StripCount / Parts); strip < (part + 1) * (StripCount / Parts);
                     ++strip)
                    bits = _mm_or_si128(bits, PaintNeighbourRows(grid, std::min(1 + 4 * strip, Last - 4), pixels,
                                                                 vectorColors, beyond[part]));
                bits = _mm_or_si128(bits, _mm_srli_si128(bits, 8));
                bits = _mm_or_si128(bits, _mm_srli_si128(bits, 4));
                partBits[part] = std::uint32_t(_mm_cvtsi128_si32(bits));
            });
            std::uint32_t countBits = 0;
            for (std::uint32_t bits : partBits)
                countBits |= bits;
            smallCounts = small(countBits);
            if (smallCounts)
                for (const auto& list : beyond)
                    for (std::int32_t entry : list) {
                        const std::int32_t cell = entry / 16;
                        const std::int32_t x = cell / PictureSize, y = cell % PictureSize;
                        for (std::int32_t j = 0; j < 4; ++j)
                            if (entry >> j & 1)
                                pixels[At(x, y + j)] = smallColorAt(x, y + j);
                    }
#else
            std::uint32_t countBits = 0;
            for (std::int32_t x = 1; x < Last; ++x)
                for (std::int32_t y = 1; y < Last; ++y) countBits |= std::uint32_t(grid[std::size_t(x) * PictureSize + y]);
            smallCounts = small(countBits);
            if (smallCounts)
                for (std::int32_t x = 1; x < Last; ++x)
                    for (std::int32_t y = 1; y < Last; ++y) pixels[At(x, y)] = smallColorAt(x, y);
#endif
        }
        // Large or negative counts somewhere: the literal rule everywhere, over what the sweep wrote.
        if (!smallCounts)
            for (std::int32_t x = 1; x < Last; ++x)
                for (std::int32_t y = 1; y < Last; ++y)
                    pixels[At(x, y)] = exactColorAt(x, y);
    });
}

}  // namespace paint_detail
