// The sweep one move at a time: every step as the plain sweep takes it, under every rule.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_test_support.h"
#include "sweep_step_walker.h"
#include "vertex_rules.h"

namespace {

using namespace engine_test;

// Swallows both listener calls, for runs where only the model and generator are compared
// afterwards.
class QuietListener final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
};

// The walker's first steps from start-up match the hand-worked triangle example. Each step lands
// halfway between the previous point and the chosen vertex, so (250, 250) towards vertex 1 gives
// (374.5, 125). The hit cell is the truncated point, so 187.25 becomes 187 and 62.5 becomes 62.
// With the count at 0, the first step is numbered 10000.
TEST(StepWalker, TheFirstStepsAfterStartUpAreTheWorkedExample)
{
    auto model = ModelAtLoad();
    PlaceAll(*model, Triangle);
    StepWalker walker(*model, RandomStateAtLoad);
    struct Expected {
        std::int64_t Iteration;
        std::int32_t Vertex;
        double FromX, FromY, X, Y;
        std::int32_t HitX, HitY;
    };
    const Expected steps[] = {
        {10000, 1, 250.0, 250.0, 374.5, 125.0, 374, 125},
        {10001, 0, 374.5, 125.0, 187.25, 62.5, 187, 62},
        {10002, 2, 187.25, 62.5, 218.625, 280.75, 218, 280},
    };
    for (const Expected& expected : steps) {
        SCOPED_TRACE(expected.Iteration);
        const SweepStep step = walker.Next();
        EXPECT_EQ(step.Iteration, expected.Iteration);
        EXPECT_EQ(step.Vertex, expected.Vertex);
        EXPECT_EQ(step.FromX, expected.FromX);
        EXPECT_EQ(step.FromY, expected.FromY);
        EXPECT_EQ(step.X, expected.X);
        EXPECT_EQ(step.Y, expected.Y);
        EXPECT_TRUE(step.Hit);
        EXPECT_EQ(step.HitX, expected.HitX);
        EXPECT_EQ(step.HitY, expected.HitY);
    }
    // One random draw per step, so three steps leave the generator three draws on.
    EXPECT_EQ(walker.RandomState(), RandomStateAfter(RandomStateAtLoad, 3));
    EXPECT_EQ(model->IterationCount, 0) << "the walk runs on a copy";
}

struct WalkCase {
    const char* Name;
    std::vector<Vertex> Vertices;
    VertexRule Rule;
    int FromPosition;
    bool AfterAPass;  // start mid-walk, after a pass at another multiplier, rather than at start-up
};

// Corners of a regular polygon on a circle of radius 240 about (250, 250), with the first corner
// straight above the centre. The casts truncate towards zero.
std::vector<Vertex> Regular(int sides)
{
    std::vector<Vertex> vertices;
    for (int i = 0; i < sides; ++i) {
        const double angle = 6.283185307179586 * i / sides;
        vertices.push_back({static_cast<std::int32_t>(250 + 240 * std::sin(angle)),
                            static_cast<std::int32_t>(250 - 240 * std::cos(angle))});
    }
    return vertices;
}

// Every rule on a square from start-up and on a pentagon part-way through a walk. Then single
// cases: no vertex, one vertex, a multiplier of 2.00 that throws the point off the picture, and
// the smallest multiplier, 0.01.
std::vector<WalkCase> WalkCases()
{
    std::vector<WalkCase> cases;
    for (const VertexRuleInfo& rule : VertexRules) {
        cases.push_back({"square", Regular(4), rule.Rule, 50, false});
        cases.push_back({"pentagon after a pass", Regular(5), rule.Rule, 62, true});
    }
    cases.push_back({"no vertex", {}, VertexRule::Any, 50, false});
    cases.push_back({"one vertex", {{100, 400}}, VertexRule::NotSame, 30, true});
    cases.push_back({"triangle leaving the picture", Triangle, VertexRule::Any, 200, true});
    cases.push_back({"triangle at the smallest distance", Triangle, VertexRule::NotNeighbour, 1, false});
    return cases;
}

// The model the case starts from, and its generator.
std::unique_ptr<TChaosModel> Start(const WalkCase& c, std::uint64_t& generator)
{
    auto model = ModelAtLoad();
    PlaceAll(*model, c.Vertices);
    model->Rule = c.Rule;
    generator = RandomStateAtLoad;
    // A pass at 0.45 first, so the walk starts from a moved point, an advanced generator and an
    // iteration count of 100,000 rather than from the load state.
    if (c.AfterAPass) {
        SetRange(*model, 45, 45, 1);
        QuietListener quiet;
        RunChaosGameStraightforward(*model, generator, quiet);
    }
    // Equal ends with step 1 make the sweep a single pass at this position.
    SetRange(*model, c.FromPosition, c.FromPosition, 1);
    return model;
}

TEST(StepWalker, AWholePassOfStepsIsThePlainSweepsPassUnderEveryRule)
{
    for (const WalkCase& c : WalkCases()) {
        SCOPED_TRACE(std::string(c.Name) + ", rule " + std::string(VertexRuleEntry(c.Rule).Key));
        std::uint64_t generator = 0;
        const auto start = Start(c, generator);

        auto swept = std::make_unique<TChaosModel>(*start);
        std::uint64_t sweptGenerator = generator;
        QuietListener quiet;
        RunChaosGameStraightforward(*swept, sweptGenerator, quiet);

        // The walk's hits, counted into the grid it started from.
        auto walked = std::make_unique<TChaosModel>(*start);
        StepWalker walker(*start, generator);
        // Idle iterations yield no steps, so numbering starts just past whichever is later, the
        // current count or CountingThreshold - 1. From start-up that is 10000; after a pass it is
        // 100001.
        std::int64_t expectedIteration = std::max(start->IterationCount, CountingThreshold - 1);
        while (walker.IterationCount() < swept->IterationCount) {
            const SweepStep step = walker.Next();
            ASSERT_EQ(step.Iteration, ++expectedIteration);
            // A step that misses the picture marks HitX negative, and only such a step may report
            // no hit.
            ASSERT_EQ(step.Hit, step.HitX >= 0);
            if (step.Hit)
                ++walked->Cell(step.HitX, step.HitY);
        }
        ExpectWalkEndsWhereTheSweepEnded(walker, *walked, *swept, sweptGenerator);
    }
}

TEST(StepWalker, AFewStepsEndWhereAPassCountingOnlyAsManyIterationsEnds)
{
    // A pass whose first iterations are made idle counts only its last n: the plain sweep's own
    // walk of n steps from the same point, rule and generator.
    for (const WalkCase& c : WalkCases()) {
        SCOPED_TRACE(std::string(c.Name) + ", rule " + std::string(VertexRuleEntry(c.Rule).Key));
        for (const std::int64_t steps : {1, 2, 3, 17, 1000}) {
            SCOPED_TRACE(steps);
            std::uint64_t generator = 0;
            const auto start = Start(c, generator);
            StepWalker walker(*start, generator);
            SweepStep last;
            for (std::int64_t i = 0; i < steps; ++i)
                last = walker.Next();

            auto swept = std::make_unique<TChaosModel>(*start);
            // Sets the count so the one pass ends exactly `steps` iterations past
            // CountingThreshold - 1. For 3 steps it starts at 9999 + 3 - 100000 = -89998 and ends
            // at 10002, so only iterations 10000 to 10002 count.
            swept->IterationCount = CountingThreshold - 1 + steps - IterationsPerPass;
            QuietListener quiet;
            RunChaosGameStraightforward(*swept, generator, quiet);
            EXPECT_EQ(Bits(last.X), Bits(swept->WalkX));
            EXPECT_EQ(Bits(last.Y), Bits(swept->WalkY));
            EXPECT_EQ(last.Vertex, swept->LastVertex);
            EXPECT_EQ(walker.VertexBeforeLast(), swept->VertexBeforeLast);
            // Equal states mean the walker and the shortened pass drew the same number of values.
            EXPECT_EQ(walker.RandomState(), generator);
            if (last.Hit) {
                // A hit must have raised its cell above the count the start model had there.
                EXPECT_GT(swept->Cell(last.HitX, last.HitY), start->Cell(last.HitX, last.HitY));
            }
        }
    }
}

}  // namespace
