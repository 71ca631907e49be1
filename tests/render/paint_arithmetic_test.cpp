// The painter's integer wraparound, its truncation of doubles and the x87-style neighbour mean.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "paint_arithmetic.h"

namespace {

TEST(PaintArithmetic, TruncationGoesTowardZeroAndKeepsTheLowWord)
{
    struct TruncCase {
        double Value;
        std::int32_t Expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TruncCase> cases = {
        {0.0, 0},
        {-0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {690.7755, 690},
        {2147483647.0, 2147483647},
        {2147483648.0, -2147483647 - 1},
        {-2147483649.0, 2147483647},
        {4294967301.5, 5},
        {2147483647000.0, -1000},        // (M - h) * m with M - h = 2^31 - 1 and m = 1000
        {9223372036854774784.0, -1024},  // the largest double below 2^63
        {9223372036854775808.0, 0},      // 2^63 and beyond: the x87 "integer indefinite"
        {1e300, 0},
        {-1e300, 0},
        {inf, 0},
        {-inf, 0},
        {nan, 0},
    };
    for (const TruncCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(Trunc32(c.Value), c.Expected);
    }
}

TEST(PaintArithmetic, CountTimesMultiplierWrapsLikeThirtyTwoBitArithmetic)
{
    EXPECT_EQ(WrapMul32(250, 2), 500);
    EXPECT_EQ(WrapMul32(2147483, 1000), 2147483000);
    EXPECT_EQ(WrapMul32(2147484, 1000), -2147483296);
    EXPECT_EQ(WrapMul32(2147483647, 1000), -1000);
    EXPECT_EQ(WrapMul32(3000000, 1000), -1294967296);
    EXPECT_EQ(WrapMul32(-2147483647 - 1, -1), -2147483647 - 1);
}

TEST(PaintArithmetic, NeighbourMeanOfWorkedSums)
{
    EXPECT_EQ(NeighbourMean(0.0f), 0.0f);
    EXPECT_EQ(NeighbourMean(70.0f), 10.0f);
    EXPECT_EQ(NeighbourMean(7.0f), 1.0f);
    EXPECT_EQ(NeighbourMean(1.0f), 1.0f / 7.0f);
    EXPECT_EQ(NeighbourMean(-70.0f), -10.0f);
}

#if LDBL_MANT_DIG == 64

// The mean as the x87 unit forms it: the product rounded to 64 significant bits, then to single.
float X87Mean(float sum)
{
    return static_cast<float>(static_cast<long double>(sum) * (1.0L / 7.0L));
}

TEST(PaintArithmetic, NeighbourMeanMatchesExtendedPrecisionForEveryExactSum)
{
    // Every sum a float holds exactly as an integer, that is every sum of counts below 2^24.
    std::int64_t mismatches = 0;
    for (std::int32_t s = 0; s <= (1 << 24); ++s) {
        const float sum = static_cast<float>(s);
        if (NeighbourMean(sum) != X87Mean(sum) && ++mismatches <= 5)
            ADD_FAILURE() << "sum " << s;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(PaintArithmetic, NeighbourMeanMatchesExtendedPrecisionForLargeAndNegativeSums)
{
    // Sums of eight counts up to 2^31 - 1 reach 2^34; negative counts do not occur in the grid but
    // must still give the same mean.
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<std::int64_t> sums(-(std::int64_t(1) << 35), std::int64_t(1) << 35);
    std::int64_t mismatches = 0;
    for (int i = 0; i < 2000000; ++i) {
        const float sum = static_cast<float>(sums(random));
        if (NeighbourMean(sum) != X87Mean(sum) && ++mismatches <= 5)
            ADD_FAILURE() << "sum " << sum;
    }
    EXPECT_EQ(mismatches, 0);
}

#endif

}  // namespace
