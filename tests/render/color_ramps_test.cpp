// The hue and grey ramps as the painter sees them: worked values, periodicity, negative values.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "color_ramps.h"

namespace {

// One hand-worked row: HueColor(Value, Range) must equal Hue, and GrayColor(Value, Range) must
// equal the grey whose three channels all hold the Grey byte.
struct RampCase {
    std::int32_t Value;
    std::int32_t Range;
    TColor Hue;
    std::uint8_t Grey;
};

// Value, range, hue (red, green, blue) and grey byte, worked out by hand from the ramp rules.
const std::vector<RampCase> WorkedRampValues = {
    {0, 0, RgbColor(0, 0, 0), 0},
    {5, 1, RgbColor(0, 0, 0), 0},
    {1, 2, RgbColor(128, 255, 0), 127},
    {3, 7, RgbColor(0, 255, 0), 109},
    {6, 7, RgbColor(255, 0, 255), 218},
    {7, 7, RgbColor(0, 0, 0), 0},
    {10, 7, RgbColor(0, 255, 0), 109},
    {100, 1000, RgbColor(0, 0, 179), 25},
    {250, 1000, RgbColor(0, 192, 255), 63},
    {999, 1000, RgbColor(255, 254, 255), 254},
    {1791, 1792, RgbColor(255, 255, 255), 254},
    {-1, 1792, RgbColor(0, 0, 255), 0},
    {-300, 1792, RgbColor(0, 0, 212), 214},
    {-1, 2, RgbColor(0, 0, 128), 129},
    {-1, 7, RgbColor(0, 0, 0), 220},
    {-5, 7, RgbColor(0, 0, 0), 74},
};

// Spreads one level over red, green and blue, the form in which every GrayColor result is
// compared.
TColor Grey(std::uint8_t level)
{
    return RgbColor(level, level, level);
}

TEST(ColorRamps, WorkedValuesGiveTheirColors)
{
    // SCOPED_TRACE labels each failure with the value and range of the row that produced it.
    for (const RampCase& c : WorkedRampValues) {
        SCOPED_TRACE(testing::Message() << "value " << c.Value << ", range " << c.Range);
        EXPECT_EQ(HueColor(c.Value, c.Range), c.Hue);
        EXPECT_EQ(GrayColor(c.Value, c.Range), Grey(c.Grey));
    }
}

// With range 1792 the hue ramp is seven segments of 256 positions each, and the table checks both
// ends of every segment plus some interior points.
TEST(ColorRamps, EachHueSegmentRunsBetweenItsCornerColors)
{
    // With a range of 1792 the value is the ramp position itself.
    struct Corner {
        std::int32_t Position;
        TColor Color;
    };
    // Neighbouring entries such as 255 and 256 share a colour because one segment ends where the
    // next begins. Interior example: 300 lies 44 steps into the blue-to-cyan segment, so green is
    // 44. 600 lies 88 steps into cyan-to-green, so blue has fallen to 255 - 88 = 167.
    const std::vector<Corner> corners = {
        {0, RgbColor(0, 0, 0)},        {255, RgbColor(0, 0, 255)},      {256, RgbColor(0, 0, 255)},
        {511, RgbColor(0, 255, 255)},  {512, RgbColor(0, 255, 255)},    {767, RgbColor(0, 255, 0)},
        {768, RgbColor(0, 255, 0)},    {1023, RgbColor(255, 255, 0)},   {1024, RgbColor(255, 255, 0)},
        {1279, RgbColor(255, 0, 0)},   {1280, RgbColor(255, 0, 0)},     {1535, RgbColor(255, 0, 255)},
        {1536, RgbColor(255, 0, 255)}, {1791, RgbColor(255, 255, 255)}, {100, RgbColor(0, 0, 100)},
        {300, RgbColor(0, 44, 255)},   {600, RgbColor(0, 255, 167)},    {900, RgbColor(132, 255, 0)},
        {1100, RgbColor(255, 179, 0)}, {1300, RgbColor(255, 0, 20)},    {1600, RgbColor(255, 64, 255)},
    };
    for (const Corner& c : corners) {
        SCOPED_TRACE(testing::Message() << "position " << c.Position);
        EXPECT_EQ(HueColor(c.Position, 1792), c.Color);
    }
}

// Range 0 must give the same all-black result as range 1, for both ramps and for any value,
// including the int32 extremes.
TEST(ColorRamps, ZeroRangeBehavesLikeRangeOne)
{
    for (std::int32_t value :
         {-7, -1, 0, 1, 2, 1000, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(HueColor(value, 0), ColorBlack);
        EXPECT_EQ(GrayColor(value, 0), ColorBlack);
        EXPECT_EQ(HueColor(value, 1), ColorBlack);
        EXPECT_EQ(GrayColor(value, 1), ColorBlack);
    }
}

// A value that is a whole multiple of the range, negative multiples included, lands on the ramp's
// start and so must be black.
TEST(ColorRamps, MultiplesOfTheRangeAreBlack)
{
    for (std::int64_t range : {2, 7, 1000, 1792, 65536, 2147483647}) {
        for (std::int64_t k : {-3, -1, 0, 1, 2}) {
            // The product is formed in 64 bits so that, for example, 2147483647 * 2 does not
            // overflow before the range check below rejects it.
            const std::int64_t value = range * k;
            if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
                continue;
            SCOPED_TRACE(testing::Message() << value << " of range " << range);
            EXPECT_EQ(HueColor(std::int32_t(value), std::int32_t(range)), ColorBlack);
            EXPECT_EQ(GrayColor(std::int32_t(value), std::int32_t(range)), ColorBlack);
        }
    }
}

// Step range / 3 + 1 takes a few samples per period. For range 7 the samples are 0, 3, 6, 9, 12,
// 15 and 18, each compared one period ahead for hue and two periods ahead for grey.
TEST(ColorRamps, NonNegativeValuesRepeatWithTheRangeButNegativeOnesDoNot)
{
    for (std::int32_t range : {3, 7, 100, 1000, 5000}) {
        for (std::int32_t value = 0; value < 3 * range; value += range / 3 + 1) {
            SCOPED_TRACE(testing::Message() << value << " of range " << range);
            EXPECT_EQ(HueColor(value + range, range), HueColor(value, range));
            EXPECT_EQ(GrayColor(value + 2 * range, range), GrayColor(value, range));
        }
    }
    // Negatives break the period: -4 of 7 is black, although adding 7 gives 3, which is green.
    // Likewise, grey of -1 is black for range 1792 but 220 for range 7.
    EXPECT_EQ(HueColor(-4, 7), ColorBlack);
    EXPECT_EQ(HueColor(3, 7), RgbColor(0, 255, 0));
    EXPECT_EQ(GrayColor(-1, 1792), ColorBlack);
    EXPECT_EQ(GrayColor(-1, 7), Grey(220));
}

// Every non-negative value below the range must stay at most 254 in the grey ramp, the last value
// range - 1 included. For example, 255 of 256 gives 254, never 255.
TEST(ColorRamps, NonNegativeValuesNeverReachWhiteInTheGreyRamp)
{
    for (std::int32_t range : {1, 2, 255, 256, 1000, 100000}) {
        SCOPED_TRACE(range);
        // Step range / 97 + 1 gives roughly 97 samples per range, and the line after adds the
        // exact last value.
        for (std::int32_t value = 0; value < range; value += range / 97 + 1)
            EXPECT_LE(RedOf(GrayColor(value, range)), 254) << value;
        EXPECT_LE(RedOf(GrayColor(range - 1, range)), 254);
    }
    EXPECT_EQ(GrayColor(255, 256), Grey(254));
    // The hue ramp, by contrast, does reach the full magenta corner at 1535 of 1792.
    EXPECT_EQ(HueColor(1535, 1792), RgbColor(255, 0, 255));
}

// Beyond a range of 1198373 (hue) or 8421505 (grey) the product of remainder and ramp length leaves
// 32 bits; the ramp keeps its low 32 bits as the original's multiply did.
TEST(ColorRamps, LargeRangesWrapTheProductToThirtyTwoBits)
{
    // Value and range large enough that the ramp products wrap, with the colours the wrapped low
    // word produces.
    struct WrapCase {
        std::int32_t Value;
        std::int32_t Range;
        TColor Hue;
        TColor Grey;
    };
    // 2000000 * 1792 = 3584000000, low word -710967296; / 2000001 = -355 (blue 157).
    // 2000000 * 255 = 510000000 still fits: / 2000001 = 254.
    // 10000000 * 255 = 2550000000, low word -1744967296; / 10000001 = -174 (grey 82).
    // 10000000 * 1792 = 17920000000, low word 740130816; / 10000001 = 74.
    // 2147483646 * 1792 low word is -3584 exactly; / 2147483647 = 0.
    const std::vector<WrapCase> cases = {
        {2000000, 2000001, RgbColor(0, 0, 157), Grey(254)},
        {10000000, 10000001, RgbColor(0, 0, 74), Grey(82)},
        {2147483646, 2147483647, ColorBlack, ColorBlack},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value << " of " << c.Range);
        EXPECT_EQ(HueColor(c.Value, c.Range), c.Hue);
        EXPECT_EQ(GrayColor(c.Value, c.Range), c.Grey);
    }
}

}  // namespace
