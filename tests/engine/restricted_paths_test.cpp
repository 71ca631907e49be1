// The restricted rules' choices are drawn many lanes wide, by whichever path the processor runs:
// on every path this machine has, every restricting rule gives the plain sweep's result to the
// last bit, for each vertex count from 3 to 10 and a hundred, on one thread and on two.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "candidate_stream.h"
#include "engine_test_support.h"
#include "vertex_rules.h"

namespace {

using namespace engine_test;
using fast_sweep::CandidatePath;

// `count` vertices spread over the picture, by a fixed recipe.
std::vector<Vertex> Spread(int count)
{
    std::vector<Vertex> vertices;
    for (int k = 0; k < count; ++k)
        vertices.push_back({(k * 137 + 11) % 500, (k * 251 + 7) % 500});
    return vertices;
}

struct Swept {
    std::unique_ptr<TChaosModel> Model;
    std::uint64_t Generator = RandomStateAtLoad;
};

// Two passes, 0.50 and 0.62: the first starts before any choice, the second from the first's.
Swept Sweep(VertexRule rule, int vertices, SweepFunction sweep)
{
    Swept swept{ModelAtLoad()};
    PlaceAll(*swept.Model, Spread(vertices));
    SetRange(*swept.Model, 50, 62, 120);
    swept.Model->Rule = rule;
    RecordingListener listener(*swept.Model);
    sweep(*swept.Model, swept.Generator, listener);
    return swept;
}

template <int Threads>
void Production(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    RunChaosGame(model, randomState, listener, Threads);
}

class RestrictedSweepOnEveryPath : public testing::TestWithParam<VertexRule> {
protected:
    void TearDown() override { fast_sweep::UseCandidatePath(fast_sweep::CandidatePaths().front()); }
};

TEST_P(RestrictedSweepOnEveryPath, GivesThePlainSweepsResultBitForBit)
{
    const VertexRule rule = GetParam();
    const std::vector<CandidatePath> paths = fast_sweep::CandidatePaths();
    for (int vertices : {3, 4, 5, 6, 7, 8, 9, 10, 100}) {
        SCOPED_TRACE(std::to_string(vertices) + " vertices");
        const Swept plain = Sweep(rule, vertices, RunChaosGameStraightforward);
        ASSERT_EQ(plain.Model->IterationCount, 2 * IterationsPerPass);
        for (CandidatePath path : paths) {
            SCOPED_TRACE(std::string(fast_sweep::CandidatePathName(path)));
            ASSERT_TRUE(fast_sweep::UseCandidatePath(path));
            for (const SweepFunction production : {Production<1>, Production<2>}) {
                SCOPED_TRACE(production == Production<1> ? "one thread" : "two threads");
                const Swept fast = Sweep(rule, vertices, production);
                int differentCells = 0;
                for (std::int32_t i = 0; i < CellCount; ++i)
                    differentCells += fast.Model->HitGrid[i] != plain.Model->HitGrid[i];
                EXPECT_EQ(differentCells, 0);
                EXPECT_EQ(fast.Generator, plain.Generator);
                EXPECT_EQ(fast.Model->LastVertex, plain.Model->LastVertex);
                EXPECT_EQ(fast.Model->VertexBeforeLast, plain.Model->VertexBeforeLast);
                EXPECT_EQ(Bits(fast.Model->WalkX), Bits(plain.Model->WalkX));
                EXPECT_EQ(Bits(fast.Model->WalkY), Bits(plain.Model->WalkY));
                EXPECT_EQ(Bits(fast.Model->MaxHits), Bits(plain.Model->MaxHits));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, RestrictedSweepOnEveryPath,
                         testing::Values(VertexRule::NotSame, VertexRule::NotNext, VertexRule::NotSecondNext,
                                         VertexRule::NotNeighbour, VertexRule::NotNeighbourAfterRepeat),
                         [](const testing::TestParamInfo<VertexRule>& info) {
                             std::string key(VertexRuleEntry(info.param).Key);
                             std::replace(key.begin(), key.end(), '-', '_');
                             return key;
                         });

}  // namespace
