#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "fast_remainder.h"
#include "random.h"

namespace {

TEST(VertexGenerator, FirstDrawsAfterStartUpAreTheDocumentedNumbers)
{
    std::uint64_t state = RandomStateAtLoad;
    const std::vector<std::int32_t> expected = {1410184549, 672584604, 1915668986};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(NextRandom(state), expected[i]);
    }
}

TEST(VertexGenerator, ChosenSlotsAfterStartUpFollowTheDocumentedSequence)
{
    struct Case {
        std::int32_t Vertices;
        std::vector<std::int32_t> Slots;
    };
    const std::vector<Case> cases = {
        {3, {1, 0, 2, 1, 0, 0, 2, 0}},
        {4, {1, 0, 2, 0, 0, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Vertices);
        std::uint64_t state = RandomStateAtLoad;
        for (std::int32_t expected : c.Slots)
            EXPECT_EQ(RandomBelow(state, c.Vertices), expected);
    }
}

TEST(VertexGenerator, NoVertexChoosesSlotZeroWithoutDrawing)
{
    std::uint64_t state = RandomStateAtLoad;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RandomBelow(state, 0), 0);
    EXPECT_EQ(state, RandomStateAtLoad);
}

TEST(VertexGenerator, OneStateAdvancesOnePerDrawWhicheverFormDraws)
{
    std::uint64_t state = RandomStateAtLoad;
    EXPECT_EQ(NextRandom(state), 1410184549);
    EXPECT_EQ(RandomBelow(state, 3), 672584604 % 3);
    EXPECT_EQ(RandomBelow(state, 0), 0);
    EXPECT_EQ(state, RandomStateAfter(RandomStateAtLoad, 2));
}

TEST(VertexGenerator, JumpingAheadLandsOnTheStateOfStepping)
{
    const std::vector<std::uint64_t> stepCounts = {0, 1, 2, 3, 7, 64, 1000, 99999, 100000, 123457};
    for (std::uint64_t start : {RandomStateAtLoad, std::uint64_t{0}, ~std::uint64_t{0}}) {
        for (std::uint64_t steps : stepCounts) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", steps " << steps);
            std::uint64_t stepped = start;
            for (std::uint64_t i = 0; i < steps; ++i)
                NextRandom(stepped);
            EXPECT_EQ(RandomStateAfter(start, steps), stepped);
        }
    }
    // Jumps compose: the generator's period is 2^64, so 2^64 - 1 steps then one more is identity.
    std::uint64_t almostPeriod = RandomStateAfter(RandomStateAtLoad, ~std::uint64_t{0});
    std::uint64_t state = almostPeriod;
    NextRandom(state);
    EXPECT_EQ(state, RandomStateAtLoad);
}

// The sweep's division-free vertex choice must agree with % for every generator result (below
// 2^31) and every vertex count. Checked on the extremes, around every multiple of n at many
// magnitudes, and on a large random sample.
TEST(VertexChoice, MultiplyShiftRemainderEqualsTheDivision)
{
    std::vector<std::uint32_t> samples;
    for (std::uint32_t r = 0; r < (1u << 16); ++r)
        samples.push_back(r);
    for (std::uint32_t r = 0x7FFFFFFFu - (1u << 16); r <= 0x7FFFFFFFu - 1; ++r)
        samples.push_back(r);
    samples.push_back(0x7FFFFFFFu);
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::uint32_t> anyResult(0, 0x7FFFFFFFu);
    for (int i = 0; i < 200000; ++i)
        samples.push_back(anyResult(random));

    for (std::uint32_t n = 1; n <= 100; ++n) {
        SCOPED_TRACE(n);
        const FastRemainder remainder(n);
        // Both forms: the plain remainder and the doubled one that indexes pairs of doubles.
        auto wrong = [&remainder, n](std::uint32_t r) {
            return remainder.Remainder(r) != r % n ||
                   remainder.TwiceRemainder(std::uint64_t{2} * r) != std::uint64_t{2} * (r % n);
        };
        int failures = 0;
        for (std::uint32_t r : samples)
            failures += wrong(r);
        // Around multiples of n, where a quotient that is one too small or large shows first.
        for (std::uint32_t q = 1; q < 0x7FFFFFFFu / n; q = q < 1024 ? q + 1 : q + q / 1024 + 1) {
            for (std::uint32_t r : {q * n - 1, q * n, q * n + 1})
                failures += r <= 0x7FFFFFFFu && wrong(r);
        }
        std::uint32_t top = 0x7FFFFFFFu / n * n;
        for (std::uint32_t r : {top - 1, top, 0x7FFFFFFFu})
            failures += wrong(r);
        EXPECT_EQ(failures, 0);
    }
}

}  // namespace
