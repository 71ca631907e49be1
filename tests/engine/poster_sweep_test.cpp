// The poster counter: the sweep's hits on a grid K times finer, and the quality setting's longer
// passes. Neither may change anything the ordinary sweep gives.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "poster_grid.h"
#include "sweep.h"
#include "vertex_credits.h"
#include "vertex_rules.h"

using namespace engine_test;

namespace {

// A square with its centre: four corners give every rule something to forbid.
const std::vector<Vertex> SquareWithCentre = {{0, 0}, {499, 0}, {499, 499}, {0, 499}, {250, 250}};

struct SweptState {
    std::unique_ptr<TChaosModel> Model = ModelAtLoad();
    std::uint64_t Generator = 12345;
    VertexCredits Credits;
    std::unique_ptr<RecordingListener> Reports;
};

std::unique_ptr<SweptState> Prepared(VertexRule rule, int fromPosition, int toPosition, int stepPosition)
{
    auto state = std::make_unique<SweptState>();
    PlaceAll(*state->Model, SquareWithCentre);
    state->Model->Rule = rule;
    SetRange(*state->Model, fromPosition, toPosition, stepPosition);
    state->Reports = std::make_unique<RecordingListener>(*state->Model);
    return state;
}

// Everything the ordinary sweep leaves must come out the same, bit for bit.
void ExpectSameResult(const SweptState& poster, const SweptState& plain)
{
    EXPECT_TRUE(*poster.Model == *plain.Model);
    EXPECT_EQ(Bits(poster.Model->WalkX), Bits(plain.Model->WalkX));
    EXPECT_EQ(Bits(poster.Model->WalkY), Bits(plain.Model->WalkY));
    EXPECT_EQ(poster.Generator, plain.Generator);
    EXPECT_TRUE(poster.Credits == plain.Credits);
    EXPECT_EQ(poster.Reports->Progress, plain.Reports->Progress);
    EXPECT_EQ(poster.Reports->FinishedIterations, plain.Reports->FinishedIterations);
}

// The number of picture cells whose K x K block of poster cells does not add up to its count.
std::int64_t BlocksThatDiffer(const PosterGrid& poster, const TChaosModel& model)
{
    const std::int32_t k = poster.Factor();
    std::int64_t differ = 0;
    for (std::int32_t x = 0; x < PictureSize; ++x)
        for (std::int32_t y = 0; y < PictureSize; ++y) {
            std::int64_t sum = 0;
            for (std::int32_t i = 0; i < k; ++i)
                for (std::int32_t j = 0; j < k; ++j)
                    sum += poster.Cell(x * k + i, y * k + j);
            differ += sum != model.Cell(x, y) ? 1 : 0;
        }
    return differ;
}

// Colours with every channel different for each of the five vertices, so that a hit credited to the
// wrong vertex changes a sum.
PosterVertexColors DistinctColors()
{
    PosterVertexColors colors;
    for (std::size_t v = 0; v < colors.R.size(); ++v) {
        colors.R[v] = std::uint8_t(1 + v);
        colors.G[v] = std::uint8_t(10 + 7 * v);
        colors.B[v] = std::uint8_t(250 - 13 * v);
    }
    return colors;
}

// The number of picture cells whose K x K block of colour sums is not the sum over the vertices of
// the cell's credits times the vertex's colour.
std::int64_t ColorBlocksThatDiffer(const PosterGrid& poster, const VertexCredits& credits,
                                   const PosterVertexColors& colors)
{
    const std::int32_t k = poster.Factor();
    std::int64_t differ = 0;
    for (std::int32_t x = 0; x < PictureSize; ++x)
        for (std::int32_t y = 0; y < PictureSize; ++y) {
            PosterColorSum block, expected;
            for (std::int32_t i = 0; i < k; ++i)
                for (std::int32_t j = 0; j < k; ++j) {
                    const PosterColorSum& sum = poster.ColorSumAt(x * k + i, y * k + j);
                    block.R += sum.R;
                    block.G += sum.G;
                    block.B += sum.B;
                }
            for (std::int32_t v = 0; v < credits.Vertices(); ++v) {
                const std::uint64_t credit = credits.Credit(v, x * PictureSize + y);
                expected.R += credit * colors.R[std::size_t(v)];
                expected.G += credit * colors.G[std::size_t(v)];
                expected.B += credit * colors.B[std::size_t(v)];
            }
            differ += block.R != expected.R || block.G != expected.G || block.B != expected.B ? 1 : 0;
        }
    return differ;
}

struct RuleCase {
    VertexRule Rule;
    std::vector<std::int32_t> Factors;
};

class PosterForEveryRule : public testing::TestWithParam<RuleCase> {};

// Each rule's plain sweep once, then a poster at each factor: the plain results stay as they are
// and each block of the poster sums to its picture cell.
TEST_P(PosterForEveryRule, LeavesThePlainSweepAsItIsAndItsBlocksAddUpToThePicture)
{
    const RuleCase& c = GetParam();
    auto plain = Prepared(c.Rule, 40, 55, 50);
    RunChaosGame(*plain->Model, plain->Generator, *plain->Reports, 1, plain->Credits);
    ASSERT_GT(GridSum(*plain->Model), 0);
    for (std::int32_t k : c.Factors) {
        SCOPED_TRACE("K = " + std::to_string(k));
        auto swept = Prepared(c.Rule, 40, 55, 50);
        PosterGrid poster(k);
        // Colour sums for the schemes by vertex where they take little memory.
        if (k <= 4)
            poster.KeepColorSums(DistinctColors());
        RunChaosGameAtQuality(*swept->Model, swept->Generator, *swept->Reports, 1, swept->Credits, &poster);
        ExpectSameResult(*swept, *plain);
        EXPECT_EQ(BlocksThatDiffer(poster, *plain->Model), 0);
        if (poster.KeepsColorSums()) {
            EXPECT_EQ(ColorBlocksThatDiffer(poster, plain->Credits, DistinctColors()), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, PosterForEveryRule,
                         testing::Values(RuleCase{VertexRule::Any, {2, 4, 8, 16}},
                                         RuleCase{VertexRule::NotSame, {2, 4, 8}},
                                         RuleCase{VertexRule::NotNext, {2, 4, 8}},
                                         RuleCase{VertexRule::NotSecondNext, {2, 4, 8}},
                                         RuleCase{VertexRule::NotNeighbour, {2, 4, 8}},
                                         RuleCase{VertexRule::NotNeighbourAfterRepeat, {2, 4, 8}}),
                         [](const testing::TestParamInfo<RuleCase>& info) {
                             std::string key(VertexRuleEntry(info.param.Rule).Key);
                             for (char& ch : key)
                                 if (ch == '-')
                                     ch = '_';
                             return key;
                         });

// With one vertex at the origin and multiplier 0.5 the counted points are 125, 62.5, 31.25, ...
// on the diagonal, so each lands in poster cell trunc(v K) (62.5 at K = 2 in 125, 31.25 in 62, not
// in the corner of its picture cell's block nor rounded up); the rest pile up in cell (0, 0).
TEST(PosterCells, APointCountsInTheCellOfItsCoordinatesTimesK)
{
    for (std::int32_t k : {2, 4, 8}) {
        SCOPED_TRACE("K = " + std::to_string(k));
        auto swept = Prepared(VertexRule::Any, 50, 50, 1);
        swept->Model->VertexCount = 0;
        PlaceAll(*swept->Model, {{0, 0}});
        PosterGrid poster(k);
        RunChaosGameAtQuality(*swept->Model, swept->Generator, *swept->Reports, 1, swept->Credits, &poster);
        std::vector<std::int32_t> expected(std::size_t(poster.Side()), 0);
        const std::int64_t counted = swept->Model->IterationCount - (CountingThreshold - 1);
        std::int64_t left = counted;
        for (double v = 125.0; std::floor(v * k) > 0; v /= 2) {
            ++expected[std::size_t(std::floor(v * k))];
            --left;
        }
        expected[0] = std::int32_t(left);
        for (std::int32_t i = 0; i < poster.Side(); ++i)
            ASSERT_EQ(poster.Cell(i, i), expected[std::size_t(i)]) << "diagonal cell " << i;
        EXPECT_EQ(BlocksThatDiffer(poster, *swept->Model), 0);
    }
}

// Quality 2 at one multiplier runs 200,000 iterations in its one pass: exactly what two ordinary
// runs of 100,000 at that multiplier give, the point and the generator going on from one to the next.
TEST(Quality, TwoRunsTwiceTheIterationsOfOnePass)
{
    auto twice = Prepared(VertexRule::NotSame, 62, 62, 1);
    RunChaosGame(*twice->Model, twice->Generator, *twice->Reports, 1, twice->Credits);
    RunChaosGame(*twice->Model, twice->Generator, *twice->Reports, 1, twice->Credits);
    auto quality = Prepared(VertexRule::NotSame, 62, 62, 1);
    PosterGrid poster(2);
    RunChaosGameAtQuality(*quality->Model, quality->Generator, *quality->Reports, 2, quality->Credits, &poster);
    EXPECT_EQ(quality->Model->IterationCount, 2 * IterationsPerPass);
    EXPECT_TRUE(*quality->Model == *twice->Model);
    EXPECT_EQ(quality->Generator, twice->Generator);
    EXPECT_TRUE(quality->Credits == twice->Credits);
    EXPECT_EQ(BlocksThatDiffer(poster, *quality->Model), 0);
}

}  // namespace
