// The restricted chaos game: each rule's first choices written out by hand from the generator's
// first draws, the last two choices across runs, resets and undos, and the fast sweep's list of
// choices against the plain one-draw-at-a-time loop.

#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "sweep_helper_thread.h"
#include "sweep_vertex_list.h"
#include "vertex_rules.h"

namespace {

using namespace engine_test;

std::vector<Vertex> Corners(int count)
{
    std::vector<Vertex> vertices;
    for (int k = 0; k < count; ++k)
        vertices.push_back({k * 100, 499 - k * 100});
    return vertices;
}

TEST(VertexRules, HaveOneEntryEachFoundByItsKey)
{
    const std::vector<std::pair<VertexRule, std::string_view>> expected = {
        {VertexRule::Any, "any"},
        {VertexRule::NotSame, "not-same"},
        {VertexRule::NotNext, "not-next"},
        {VertexRule::NotSecondNext, "not-second-next"},
        {VertexRule::NotNeighbour, "not-neighbour"},
        {VertexRule::NotNeighbourAfterRepeat, "not-neighbour-after-repeat"},
    };
    ASSERT_EQ(VertexRules.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(VertexRules[i].Rule, expected[i].first);
        const VertexRuleInfo* found = FindVertexRule(expected[i].second);
        ASSERT_NE(found, nullptr) << expected[i].second;
        EXPECT_EQ(found->Rule, expected[i].first);
        EXPECT_EQ(VertexRuleEntry(expected[i].first).Key, expected[i].second);
    }
    EXPECT_EQ(FindVertexRule("Any"), nullptr);
    EXPECT_EQ(FindVertexRule(""), nullptr);
    EXPECT_EQ(VertexRuleEntry(VertexRule::NotNeighbour).Caption, "Not a neighbour of the last one");
}

// From the state at load the generator's first draws are, modulo 3: 1 0 2 1 0 0 2 0 0 0 1 2;
// modulo 4: 1 0 2 0 0 3 0 2 2 1 1 0; modulo 5: 4 4 1 4 2 3 1 4 1 1 1 4; modulo 2: 1 0 0 0 0 1.
struct RuleCase {
    const char* Name;
    int Vertices;
    VertexRule Rule;
    std::vector<std::int32_t> Choices;  // one per counted iteration, from the state at load
    std::uint64_t Draws;                // draws they took
};

const std::vector<RuleCase> RuleCases = {
    {"any vertex: every draw", 4, VertexRule::Any, {1, 0, 2, 0, 0, 3}, 6},
    {"not the same twice: the fifth draw repeats", 4, VertexRule::NotSame, {1, 0, 2, 0, 3, 0}, 7},
    {"not the same twice on a pentagon: the second draw repeats", 5, VertexRule::NotSame, {4, 1, 4, 2, 3}, 6},
    {"not the next: 3 after 2 redrawn", 5, VertexRule::NotNext, {4, 4, 1, 4, 2, 1}, 7},
    {"not the second next: 1 after 4 redrawn", 5, VertexRule::NotSecondNext, {4, 4, 4, 2, 3, 1}, 7},
    {"not a neighbour: 3 and 1 after 2 redrawn", 5, VertexRule::NotNeighbour, {4, 4, 1, 4, 2, 4}, 8},
    {"not a neighbour on a square: four redraws in a row", 4, VertexRule::NotNeighbour, {1, 3, 1, 1}, 11},
    {"not a neighbour after a repeat: 2 after 0 0 redrawn",
     3,
     VertexRule::NotNeighbourAfterRepeat,
     {1, 0, 2, 1, 0, 0, 0, 0, 0},
     10},
    // Where a rule would leave no real choice it forbids nothing.
    {"not the next among two: nothing forbidden", 2, VertexRule::NotNext, {1, 0, 0, 0}, 4},
    {"not a neighbour among two: nothing forbidden", 2, VertexRule::NotNeighbour, {1, 0, 0, 0}, 4},
    {"not the same twice among two: alternates", 2, VertexRule::NotSame, {1, 0, 1}, 6},
    {"not the same twice with one vertex would forbid all: nothing forbidden", 1, VertexRule::NotSame, {0, 0, 0}, 3},
    {"no vertex: slot 0 without a draw", 0, VertexRule::NotSame, {0, 0}, 0},
};

TEST(VertexRules, ChooseAsWrittenOutByHand)
{
    for (const NamedSweep& sweep : BothSweeps) {
        SCOPED_TRACE(sweep.Name);
        for (const RuleCase& c : RuleCases) {
            SCOPED_TRACE(c.Name);
            auto model = ModelAtLoad();
            PlaceAll(*model, Corners(c.Vertices));
            model->Rule = c.Rule;
            std::uint64_t state = RandomStateAtLoad;
            std::vector<std::int32_t> choices;
            std::int32_t before = -1;
            for (std::size_t i = 0; i < c.Choices.size(); ++i) {
                // One pass with exactly one counted iteration.
                model->IterationCount = CountingThreshold - IterationsPerPass;
                RecordingListener listener(*model);
                sweep.Run(*model, state, listener);
                EXPECT_EQ(model->VertexBeforeLast, before);
                choices.push_back(model->LastVertex);
                before = model->LastVertex;
            }
            EXPECT_EQ(choices, c.Choices);
            EXPECT_EQ(state, RandomStateAfter(RandomStateAtLoad, c.Draws));
            EXPECT_EQ(model->Rule, c.Rule);
        }
    }
}

TEST(VertexRules, LastTwoChoicesAreForgottenByResetOnly)
{
    for (const NamedSweep& sweep : BothSweeps) {
        SCOPED_TRACE(sweep.Name);
        auto model = ModelAtLoad();
        EXPECT_EQ(model->LastVertex, -1);
        EXPECT_EQ(model->VertexBeforeLast, -1);
        EXPECT_EQ(model->Rule, VertexRule::Any);
        PlaceAll(*model, Triangle);
        model->Rule = VertexRule::NotNeighbourAfterRepeat;
        std::uint64_t state = RandomStateAtLoad;
        RecordingListener listener(*model);
        sweep.Run(*model, state, listener);
        EXPECT_GE(model->LastVertex, 0);
        EXPECT_GE(model->VertexBeforeLast, 0);
        ResetChaosGame(*model);
        EXPECT_EQ(model->LastVertex, -1);
        EXPECT_EQ(model->VertexBeforeLast, -1);
        EXPECT_EQ(model->Rule, VertexRule::NotNeighbourAfterRepeat);
    }
}

TEST(UndoLastVertex, TakesBackTheLastVertexBeforeAndAfterARun)
{
    auto model = ModelAtLoad();
    EXPECT_FALSE(UndoLastVertex(*model));
    EXPECT_EQ(model->VertexCount, 0);

    PlaceAll(*model, {{10, 20}, {30, 40}, {50, 60}});
    EXPECT_TRUE(UndoLastVertex(*model));
    EXPECT_EQ(model->VertexCount, 2);
    // The slot keeps its coordinates, as slots do after a reset; the next vertex overwrites it.
    EXPECT_EQ(model->VertexX[2], 50);
    EXPECT_EQ(model->VertexY[2], 60);
    PlaceVertex(*model, 70, 80);
    EXPECT_EQ(model->VertexX[2], 70);

    std::uint64_t state = RandomStateAtLoad;
    RecordingListener listener(*model);
    RunChaosGame(*model, state, listener);
    const std::int64_t sum = GridSum(*model);
    const double walkX = model->WalkX;
    EXPECT_TRUE(UndoLastVertex(*model));
    // Only the count changes: the picture, the point and the statistics stay.
    EXPECT_EQ(model->VertexCount, 2);
    EXPECT_EQ(GridSum(*model), sum);
    EXPECT_EQ(model->WalkX, walkX);
    EXPECT_TRUE(UndoLastVertex(*model));
    EXPECT_TRUE(UndoLastVertex(*model));
    EXPECT_FALSE(UndoLastVertex(*model));
    EXPECT_EQ(model->VertexCount, 0);

    // A count beyond the slots, written directly, reads as full.
    model->VertexCount = VertexSlots + 5;
    EXPECT_TRUE(UndoLastVertex(*model));
    EXPECT_EQ(model->VertexCount, VertexSlots - 1);
}

// The plain sweep's choices, one draw at a time, doubled as the list holds them.
std::vector<std::uint8_t> PlainChoices(VertexRule rule, std::int32_t n, std::int32_t count, std::uint64_t& state,
                                       std::int32_t& last, std::int32_t& before)
{
    std::vector<std::uint8_t> choices;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t k = RandomBelow(state, n);
        while (VertexForbidden(rule, k, last, before, n))
            k = RandomBelow(state, n);
        before = last;
        last = k;
        choices.push_back(static_cast<std::uint8_t>(2 * k));
    }
    return choices;
}

TEST(VertexList, MakesThePlainChoicesWhateverItsEstimateOfTheRedraws)
{
    // An estimate far too high makes the stretches draw more choices than a pass needs; one too low
    // leaves many to draw at the end; the first two choices may start from nothing or from indices
    // beyond the vertex count (after an undo).
    const std::int32_t passes[] = {IterationsPerPass, 3000, 2, IterationsPerPass - 7, 40000};
    for (const VertexRuleInfo& rule : VertexRules) {
        if (rule.Rule == VertexRule::Any)
            continue;
        // The counts the draws know when compiling (3 to 6 and 8), and others between and beyond.
        for (std::int32_t n : {3, 4, 5, 6, 7, 8, 12, VertexSlots}) {
            for (double estimate : {1.0, 1.3, 3.0}) {
                for (std::int32_t startLast : {-1, 2, VertexSlots - 1}) {
                    SCOPED_TRACE(std::string(rule.Key) + ", " + std::to_string(n) + " vertices, estimate " +
                                 std::to_string(estimate) + ", last " + std::to_string(startLast));
                    fast_sweep::VertexList list(rule.Rule, n, estimate);
                    std::uint64_t fastState = 12345, plainState = 12345;
                    std::int32_t fastLast = startLast, fastBefore = startLast == -1 ? -1 : 0;
                    std::int32_t plainLast = fastLast, plainBefore = fastBefore;
                    for (std::int32_t counted : passes) {
                        const std::uint8_t* made = list.Make(counted, fastState, fastLast, fastBefore);
                        const std::vector<std::uint8_t> plain =
                            PlainChoices(rule.Rule, n, counted, plainState, plainLast, plainBefore);
                        ASSERT_EQ(std::vector<std::uint8_t>(made, made + counted), plain) << counted;
                        ASSERT_EQ(fastState, plainState);
                        ASSERT_EQ(fastLast, plainLast);
                        ASSERT_EQ(fastBefore, plainBefore);
                    }
                }
            }
        }
    }
}

TEST(VertexList, WithAHelperThreadMakesTheSameChoices)
{
    // Half of the stretches drawn on the second thread, joined in the same order.
    HelperThread helper;
    const std::int32_t passes[] = {IterationsPerPass, 3000, IterationsPerPass - 7};
    for (const VertexRuleInfo& rule : VertexRules) {
        if (rule.Rule == VertexRule::Any)
            continue;
        for (std::int32_t n : {4, 5, 7}) {
            SCOPED_TRACE(std::string(rule.Key) + ", " + std::to_string(n) + " vertices");
            const double estimate = fast_sweep::VertexList::DrawsPerChoice(rule.Rule, n);
            fast_sweep::VertexList one(rule.Rule, n, estimate);
            fast_sweep::VertexList two(rule.Rule, n, estimate);
            std::uint64_t oneState = 777, twoState = 777;
            std::int32_t oneLast = -1, oneBefore = -1, twoLast = -1, twoBefore = -1;
            for (std::int32_t counted : passes) {
                const std::uint8_t* alone = one.Make(counted, oneState, oneLast, oneBefore);
                const std::uint8_t* helped = two.Make(counted, twoState, twoLast, twoBefore, &helper);
                ASSERT_EQ(std::vector<std::uint8_t>(helped, helped + counted),
                          std::vector<std::uint8_t>(alone, alone + counted))
                    << counted;
                ASSERT_EQ(twoState, oneState);
                ASSERT_EQ(twoLast, oneLast);
                ASSERT_EQ(twoBefore, oneBefore);
            }
        }
    }
}

}  // namespace
