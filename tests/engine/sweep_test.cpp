// What the user sees of a sweep, checked on the production sweep and on the plain reference alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include "engine_test_support.h"

namespace {

using namespace engine_test;

// Runs each test on both sweeps. The fixture keeps one generator state across every Run in a test,
// so a second Run continues the random sequence unless a test resets it through Generator().
class SweepBehaviour : public testing::TestWithParam<NamedSweep> {
protected:
    void Run(TChaosModel& model, RecordingListener& listener) { GetParam().Run(model, randomState_, listener); }
    void Run(TChaosModel& model)
    {
        RecordingListener listener(model);
        Run(model, listener);
    }
    std::uint64_t& Generator() { return randomState_; }

    // Makes the next single pass end right after `counted` counted iterations: the pass's first
    // 100,000 - counted iterations are still idle.
    static void CountOnlyTheLast(TChaosModel& model, std::int64_t counted)
    {
        // For counted = 3 this gives 9999 + 3 - 100000 = -89998. The pass adds 100,000 and ends at
        // 10002, so only iterations 10000, 10001 and 10002 are counted.
        model.IterationCount = CountingThreshold - 1 + counted - IterationsPerPass;
    }

private:
    std::uint64_t randomState_ = RandomStateAtLoad;
};

INSTANTIATE_TEST_SUITE_P(BothSweeps, SweepBehaviour, testing::ValuesIn(BothSweeps),
                         [](const testing::TestParamInfo<NamedSweep>& info) { return std::string(info.param.Name); });

// A default run is one pass of 100,000 iterations. Iterations 1 to 9999 are idle, so 100,000 -
// 9,999 = 90,001 are counted, each with one hit and one draw. A single pass reports no progress.
TEST_P(SweepBehaviour, FirstRunWithDefaultsCountsAllButTheFirst9999Iterations)
{
    auto model = ModelAtLoad();
    PlaceAll(*model, Triangle);
    RecordingListener listener(*model);
    Run(*model, listener);

    EXPECT_EQ(model->IterationCount, 100000);
    EXPECT_EQ(GridSum(*model), 90001);
    EXPECT_TRUE(listener.Progress.empty());
    EXPECT_EQ(listener.FinishedCalls, 1);
    EXPECT_EQ(listener.FinishedIterations, 100000);
    EXPECT_EQ(listener.FinishedMaxHits, model->MaxHits);
    EXPECT_EQ(model->MaxHits, LargestCell(*model));
    EXPECT_EQ(Generator(), RandomStateAfter(RandomStateAtLoad, 90001));
}

TEST_P(SweepBehaviour, SecondRunContinuesThePointAndTheRandomSequence)
{
    auto model = ModelAtLoad();
    PlaceAll(*model, Triangle);
    Run(*model);
    const double pointX = model->WalkX;
    const double pointY = model->WalkY;
    const auto firstGrid = std::make_unique<TChaosModel>(*model);

    RecordingListener listener(*model);
    Run(*model, listener);

    // Every iteration of the second run is past the threshold, so all 100,000 count: 90,001 +
    // 100,000 = 190,001 hits and draws.
    EXPECT_EQ(model->IterationCount, 200000);
    EXPECT_EQ(listener.FinishedIterations, 200000);
    EXPECT_EQ(GridSum(*model), 190001);
    EXPECT_EQ(Generator(), RandomStateAfter(RandomStateAtLoad, 190001));
    EXPECT_FALSE(model->WalkX == pointX && model->WalkY == pointY);
    // It adds a different set of hits rather than repeating the first run.
    EXPECT_NE(model->HitGrid, firstGrid->HitGrid);
    for (std::int32_t i = 0; i < CellCount; ++i)
        ASSERT_GE(model->HitGrid[i], firstGrid->HitGrid[i]) << "cell " << i;
}

// Replays the walker's worked example through a whole pass with only the last 1, 2 or 3 iterations
// counted.
TEST_P(SweepBehaviour, FirstCountedIterationsMoveHalfWayToTheChosenVertices)
{
    struct Case {
        std::int64_t Counted;
        double X;
        double Y;
        std::vector<Vertex> HitPixels;
    };
    const std::vector<Case> cases = {
        {1, 374.5, 125.0, {{374, 125}}},
        {2, 187.25, 62.5, {{374, 125}, {187, 62}}},
        {3, 218.625, 280.75, {{374, 125}, {187, 62}, {218, 280}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Counted);
        // Reset for each case, because the previous case's run advanced the shared generator.
        Generator() = RandomStateAtLoad;
        auto model = ModelAtLoad();
        PlaceAll(*model, Triangle);
        CountOnlyTheLast(*model, c.Counted);
        Run(*model);
        EXPECT_EQ(model->WalkX, c.X);
        EXPECT_EQ(model->WalkY, c.Y);
        for (const Vertex& pixel : c.HitPixels)
            EXPECT_EQ(model->Cell(pixel.X, pixel.Y), 1) << pixel.X << ", " << pixel.Y;
        EXPECT_EQ(GridSum(*model), c.Counted);
        // Each counted iteration hit a different cell, so the maximum is 1.
        EXPECT_EQ(model->MaxHits, 1.0);
        EXPECT_EQ(Generator(), RandomStateAfter(RandomStateAtLoad, static_cast<std::uint64_t>(c.Counted)));
    }
}

TEST_P(SweepBehaviour, MaximumRisesOnlyWhenACellPassesIt)
{
    // Without a vertex the point halves towards (0, 0): seven cells get one hit each, then (0, 0)
    // collects every further one.
    struct Case {
        std::int64_t Counted;
        double MaxHits;
    };
    // The first seven hits land on seven different cells, and the eighth is the first on (0, 0).
    // So the maximum stays 1 through 8, then reaches 2 at 9 and 3 at 10.
    const std::vector<Case> cases = {{1, 1.0}, {7, 1.0}, {8, 1.0}, {9, 2.0}, {10, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Counted);
        auto model = ModelAtLoad();
        CountOnlyTheLast(*model, c.Counted);
        RecordingListener listener(*model);
        Run(*model, listener);
        EXPECT_EQ(model->MaxHits, c.MaxHits);
        EXPECT_EQ(listener.FinishedMaxHits, c.MaxHits);
    }
}

// The multiplier starts at From/100 and grows by Step/1000 per pass while it stays at or below
// To/100. Floating-point sums decide the last pass. Adding 0.001 a hundred times from 0.5 gives
// 0.6000000000000001, just past 0.60, so the 0.60 pass is never run. Adding 0.1 five times gives
// 0.9999999999999999, so 1.00 is still reached.
TEST_P(SweepBehaviour, PassesFollowTheRunningSumOfTheStep)
{
    struct Case {
        const char* Name;
        int From, To, Step;  // slider positions
        std::size_t Passes;
        std::vector<std::int32_t> Progress;  // empty: only checked to rise from 0 to 99
        double FirstMultiplier;
        double LastMultiplier;
        double MultiplierAfter;
    };
    std::vector<std::int32_t> onePercentPerPass(100);
    std::iota(onePercentPerPass.begin(), onePercentPerPass.end(), 0);
    const std::vector<Case> cases = {
        {"0.50 to 0.60 by 0.001", 50, 60, 1, 100, onePercentPerPass, 0.5, 0.5990000000000001, 0.6000000000000001},
        {"0.50 to 1.00 by 0.100",
         50,
         100,
         100,
         6,
         {0, 19, 39, 59, 79, 99},
         0.5,
         0.9999999999999999,
         1.0999999999999999},
        {"0.01 to 2.00 by 0.001", 1, 200, 1, 1991, {}, 0.01, 1.9999999999998905, 2.0009999999998906},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto model = ModelAtLoad();
        PlaceAll(*model, Triangle);
        SetRange(*model, c.From, c.To, c.Step);
        RecordingListener listener(*model);
        Run(*model, listener);

        // One progress report per pass, so the report count is the pass count.
        ASSERT_EQ(listener.Progress.size(), c.Passes);
        EXPECT_EQ(model->IterationCount, static_cast<std::int64_t>(c.Passes) * IterationsPerPass);
        if (!c.Progress.empty()) {
            EXPECT_EQ(listener.Progress, c.Progress);
        } else {
            EXPECT_EQ(listener.Progress.front(), 0);
            EXPECT_EQ(listener.Progress.back(), 99);
            EXPECT_TRUE(std::is_sorted(listener.Progress.begin(), listener.Progress.end()));
        }
        EXPECT_EQ(listener.PassMultipliers.front(), c.FirstMultiplier);
        EXPECT_EQ(listener.PassMultipliers.back(), c.LastMultiplier);
        EXPECT_EQ(model->DistanceMultiplier, c.MultiplierAfter);
        // The sweep leaves the model at the first multiplier past To, not at the last one run.
        EXPECT_GT(model->DistanceMultiplier, model->DistanceTo);
        EXPECT_EQ(listener.FinishedCalls, 1);
        // Finished comes only after every progress report.
        EXPECT_EQ(listener.FinishedAfterProgress, c.Passes);
        EXPECT_EQ(listener.FinishedIterations, model->IterationCount);
    }
}

// 1.20 by 0.007: the second value, 1.207, is already past the end, so there is a single pass and
// no progress report.
TEST_P(SweepBehaviour, EqualEndsRunOnePassWithoutProgress)
{
    auto model = ModelAtLoad();
    PlaceAll(*model, Triangle);
    SetRange(*model, 120, 120, 7);
    RecordingListener listener(*model);
    Run(*model, listener);
    EXPECT_TRUE(listener.Progress.empty());
    EXPECT_EQ(model->IterationCount, 100000);
    EXPECT_EQ(listener.FinishedCalls, 1);
}

// A From above To runs nothing. Finished still reports the existing count and maximum, and the
// point, grid and generator stay as loaded.
TEST_P(SweepBehaviour, RangeRunningBackwardsRunsNoPassButStillFinishes)
{
    auto model = ModelAtLoad();
    PlaceAll(*model, Triangle);
    model->IterationCount = 12345;
    model->MaxHits = 4.0;
    SetRange(*model, 100, 50, 1);
    RecordingListener listener(*model);
    Run(*model, listener);
    EXPECT_TRUE(listener.Progress.empty());
    EXPECT_EQ(listener.FinishedCalls, 1);
    EXPECT_EQ(listener.FinishedIterations, 12345);
    EXPECT_EQ(listener.FinishedMaxHits, 4.0);
    EXPECT_EQ(model->IterationCount, 12345);
    EXPECT_EQ(model->WalkX, 250.0);
    EXPECT_EQ(GridSum(*model), 0);
    EXPECT_EQ(Generator(), RandomStateAtLoad);
}

// Draws tells whether the generator should advance one draw per counted iteration or stay at its
// load state. At 2.00 the single vertex throws the point off the picture on every other step, so
// only 45,000 of the 90,001 counted iterations hit.
TEST_P(SweepBehaviour, WhereTheHitsGoForDegenerateVertexSets)
{
    struct Hit {
        std::int32_t X, Y, Count;
    };
    struct Case {
        const char* Name;
        std::vector<Vertex> Vertices;
        bool ResetAfterPlacing;
        int MultiplierPosition;  // hundredths, from = to
        std::vector<Hit> Cells;
        std::int64_t GridSum;
        double MaxHits;
        bool Draws;
    };
    const std::vector<Case> cases = {
        {"no vertex halves the point towards (0, 0)",
         {},
         false,
         50,
         {{125, 125, 1}, {62, 62, 1}, {31, 31, 1}, {15, 15, 1}, {7, 7, 1}, {3, 3, 1}, {1, 1, 1}, {0, 0, 89994}},
         90001,
         89994.0,
         false},
        {"one vertex at multiplier 2.00 alternates between outside and the centre",
         {{100, 100}},
         false,
         200,
         {{250, 250, 45000}},
         45000,
         45000.0,
         true},
        {"one vertex at multiplier 1.00 puts every point on the vertex",
         {{100, 100}},
         false,
         100,
         {{100, 100, 90001}},
         90001,
         90001.0,
         true},
        {"after a reset slot 0 keeps the last vertex placed there",
         {{10, 20}, {30, 40}},
         true,
         100,
         {{10, 20, 90001}},
         90001,
         90001.0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Generator() = RandomStateAtLoad;
        auto model = ModelAtLoad();
        PlaceAll(*model, c.Vertices);
        if (c.ResetAfterPlacing)
            ResetChaosGame(*model);
        SetRange(*model, c.MultiplierPosition, c.MultiplierPosition, 1);
        RecordingListener listener(*model);
        Run(*model, listener);
        for (const Hit& hit : c.Cells)
            EXPECT_EQ(model->Cell(hit.X, hit.Y), hit.Count) << hit.X << ", " << hit.Y;
        EXPECT_EQ(GridSum(*model), c.GridSum);
        EXPECT_EQ(model->MaxHits, c.MaxHits);
        EXPECT_EQ(listener.FinishedMaxHits, c.MaxHits);
        EXPECT_EQ(Generator(), c.Draws ? RandomStateAfter(RandomStateAtLoad, 90001) : RandomStateAtLoad);
    }
}

TEST_P(SweepBehaviour, GridAndMaximumKeepTheirInvariantsAcrossRuns)
{
    struct Case {
        const char* Name;
        std::vector<Vertex> Vertices;
        int From, To, Step;
        bool AllInside;  // multipliers up to 1 keep the point in the vertices' hull
    };
    const std::vector<Case> cases = {
        {"triangle 0.50 to 0.60", Triangle, 50, 60, 5, true},
        {"square 0.01 to 1.00", {{0, 0}, {499, 0}, {499, 499}, {0, 499}}, 1, 100, 33, true},
        {"pentagon 1.20 to 1.40", {{250, 0}, {499, 180}, {400, 499}, {100, 499}, {0, 180}}, 120, 140, 10, false},
        {"two vertices 1.90 to 2.00", {{100, 100}, {400, 400}}, 190, 200, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto model = ModelAtLoad();
        PlaceAll(*model, c.Vertices);
        SetRange(*model, c.From, c.To, c.Step);
        auto before = ModelAtLoad();
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            *before = *model;
            Run(*model);
            // Counted iterations so far: those at or past the threshold, none while the count is
            // still below it.
            const std::int64_t counted = std::max<std::int64_t>(0, model->IterationCount - (CountingThreshold - 1));
            // At multipliers up to 1 every counted iteration lands in the grid. Above 1 the point
            // can leave the picture, and those iterations add no hit.
            if (c.AllInside) {
                EXPECT_EQ(GridSum(*model), counted);
            } else {
                EXPECT_LE(GridSum(*model), counted);
            }
            // The maximum follows the largest cell but never drops below 1.
            EXPECT_EQ(model->MaxHits, std::max(1, LargestCell(*model)));
            EXPECT_GE(model->MaxHits, before->MaxHits);
            EXPECT_GT(model->IterationCount, before->IterationCount);
            int decreased = 0;
            for (std::int32_t i = 0; i < CellCount; ++i)
                decreased += model->HitGrid[i] < before->HitGrid[i];
            EXPECT_EQ(decreased, 0);
        }
    }
}

// With the multiplier at 1.00 and one vertex, every counted iteration hits that vertex's cell. The
// cell starts 5 below the int32 limit, so each run would overflow it many times over; instead it
// must stop at the limit, and a second run must leave it there.
TEST_P(SweepBehaviour, ACellSaturatesInsteadOfWrapping)
{
    constexpr std::int32_t limit = std::numeric_limits<std::int32_t>::max();
    auto model = ModelAtLoad();
    PlaceVertex(*model, 100, 100);
    SetRange(*model, 100, 100, 1);
    model->Cell(100, 100) = limit - 5;
    model->MaxHits = limit - 5;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        RecordingListener listener(*model);
        Run(*model, listener);
        EXPECT_EQ(model->Cell(100, 100), limit);
        EXPECT_EQ(model->MaxHits, static_cast<double>(limit));
        EXPECT_EQ(listener.FinishedMaxHits, static_cast<double>(limit));
        EXPECT_EQ(GridSum(*model), limit);
    }
}

// The count starts past the threshold, so all 100,000 iterations of the pass count, and the total
// must pass the int32 maximum without wrapping.
TEST_P(SweepBehaviour, IterationCountGoesBeyond32BitsWithoutIdleIterations)
{
    constexpr std::int64_t start = std::numeric_limits<std::int32_t>::max() - 10;
    auto model = ModelAtLoad();
    PlaceAll(*model, Triangle);
    model->IterationCount = start;
    RecordingListener listener(*model);
    Run(*model, listener);
    EXPECT_EQ(model->IterationCount, start + IterationsPerPass);
    EXPECT_EQ(listener.FinishedIterations, start + IterationsPerPass);
    EXPECT_EQ(GridSum(*model), IterationsPerPass);
}

// Zero, negative, NaN and a step too small to change 0.5 when added all leave the multiplier where
// it was. Each must give exactly one pass and one progress report of 0.
TEST_P(SweepBehaviour, StepThatCannotRaiseTheMultiplierStopsAfterOnePass)
{
    // The sliders never give such a step; without this rule the sweep would never end.
    for (double step : {0.0, -0.001, std::numeric_limits<double>::quiet_NaN(), 1e-300}) {
        SCOPED_TRACE(step);
        auto model = ModelAtLoad();
        PlaceAll(*model, Triangle);
        model->DistanceFrom = 0.5;
        model->DistanceTo = 1.0;
        model->DistanceStep = step;
        RecordingListener listener(*model);
        Run(*model, listener);
        EXPECT_EQ(listener.Progress, std::vector<std::int32_t>{0});
        EXPECT_EQ(model->IterationCount, IterationsPerPass);
        EXPECT_EQ(listener.FinishedCalls, 1);
    }
}

}  // namespace
