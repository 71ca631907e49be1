// Posters and quality above 1 on the fast sweep: bit for bit the plain sweep's picture, point,
// generator, counters, last two vertices, credits and poster, for every rule and factor, on one
// thread and two, in passes that stay inside the picture and in passes that leave it.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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

// Every report, and with `eachPass` the model's counters after every pass.
class PassRecorder final : public SweepListener {
public:
    PassRecorder(const TChaosModel& model, bool eachPass) : reports_(model), eachPass_(eachPass) {}

    void SweepProgress(std::int32_t percent) override { reports_.SweepProgress(percent); }
    void SweepFinished(double maxHits, std::int64_t iterationCount) override
    {
        reports_.SweepFinished(maxHits, iterationCount);
    }
    bool WantsEachPass() const override { return eachPass_; }
    void PassFinished(const TChaosModel& model) override
    {
        Passes.push_back({model.IterationCount, GridSum(model), model.MaxHits});
    }

    struct Pass {
        std::int64_t Iterations;
        std::int64_t Hits;
        double MaxHits;
        bool operator==(const Pass&) const = default;
    };
    std::vector<Pass> Passes;
    const RecordingListener& Reports() const { return reports_; }

private:
    RecordingListener reports_;
    bool eachPass_;
};

struct SweepSetup {
    std::vector<Vertex> Vertices;
    VertexRule Rule = VertexRule::Any;
    int From = 0, To = 0, Step = 0;  // slider positions
    std::int32_t Quality = 1;
    std::int32_t Factor = 0;  // 0: no poster
    // Poster cells preset before the sweep (with MaxHits at the largest), as a poster never gets
    // them in one sweep: near the limit they make the counting saturate.
    std::vector<Vertex> PresetPosterCells;
    std::int32_t Preset = 0;
};

struct Swept {
    std::unique_ptr<TChaosModel> Model = ModelAtLoad();
    std::uint64_t Generator = RandomStateAtLoad;
    VertexCredits Credits;
    std::unique_ptr<PosterGrid> Poster;
    std::unique_ptr<PassRecorder> Listener;
};

enum class Path { Plain, FastOneThread, FastTwoThreads };

std::unique_ptr<Swept> Sweep(const SweepSetup& setup, Path path, bool credited, bool eachPass)
{
    auto swept = std::make_unique<Swept>();
    PlaceAll(*swept->Model, setup.Vertices);
    swept->Model->Rule = setup.Rule;
    SetRange(*swept->Model, setup.From, setup.To, setup.Step);
    if (setup.Factor != 0) {
        swept->Poster = std::make_unique<PosterGrid>(setup.Factor);
        for (const Vertex& cell : setup.PresetPosterCells)
            swept->Poster->Cell(cell.X, cell.Y) = setup.Preset;
    }
    swept->Listener = std::make_unique<PassRecorder>(*swept->Model, eachPass);
    VertexCredits* credits = credited ? &swept->Credits : nullptr;
    if (path == Path::Plain) {
        RunChaosGameAtQualityStraightforward(*swept->Model, swept->Generator, *swept->Listener, setup.Quality, credits,
                                             swept->Poster.get());
    } else {
        const int threads = path == Path::FastOneThread ? 1 : 2;
        RunChaosGameAtQuality(*swept->Model, swept->Generator, *swept->Listener, threads, setup.Quality, credits,
                              swept->Poster.get());
    }
    return swept;
}

// `credited`: the fast sweep credited as the plain one did; else it must have credited nothing.
void ExpectSame(const Swept& fast, const Swept& plain, bool credited)
{
    EXPECT_TRUE(fast.Model->HitGrid == plain.Model->HitGrid);
    EXPECT_EQ(fast.Model->MaxHits, plain.Model->MaxHits);
    EXPECT_EQ(fast.Model->IterationCount, plain.Model->IterationCount);
    EXPECT_EQ(Bits(fast.Model->WalkX), Bits(plain.Model->WalkX));
    EXPECT_EQ(Bits(fast.Model->WalkY), Bits(plain.Model->WalkY));
    EXPECT_EQ(fast.Model->LastVertex, plain.Model->LastVertex);
    EXPECT_EQ(fast.Model->VertexBeforeLast, plain.Model->VertexBeforeLast);
    EXPECT_TRUE(*fast.Model == *plain.Model);
    EXPECT_EQ(fast.Generator, plain.Generator);
    EXPECT_TRUE(credited ? fast.Credits == plain.Credits : fast.Credits == VertexCredits{});
    ASSERT_EQ(fast.Poster != nullptr, plain.Poster != nullptr);
    if (fast.Poster) {
        std::int64_t cellsThatDiffer = 0;
        for (std::size_t i = 0; i < fast.Poster->Cells().size(); ++i)
            cellsThatDiffer += fast.Poster->Cells()[i] != plain.Poster->Cells()[i] ? 1 : 0;
        EXPECT_EQ(cellsThatDiffer, 0);
    }
    EXPECT_EQ(fast.Listener->Reports().Progress, plain.Listener->Reports().Progress);
    EXPECT_EQ(fast.Listener->Reports().FinishedMaxHits, plain.Listener->Reports().FinishedMaxHits);
    EXPECT_EQ(fast.Listener->Reports().FinishedIterations, plain.Listener->Reports().FinishedIterations);
    EXPECT_EQ(fast.Listener->Passes, plain.Listener->Passes);
}

// Each setup on the plain sweep once, with credits, then on the fast one with one thread and two,
// with credits and without (nothing else may depend on them); or, where `everyVariant` is false,
// as the window's Run has it alone: two threads, crediting.
void ExpectFastSweepsMatchThePlainOne(const SweepSetup& setup, bool eachPass = false, bool everyVariant = true)
{
    const auto plain = Sweep(setup, Path::Plain, true, eachPass);
    ASSERT_GT(GridSum(*plain->Model), 0);
    if (!everyVariant) {
        ExpectSame(*Sweep(setup, Path::FastTwoThreads, true, eachPass), *plain, true);
        return;
    }
    for (Path path : {Path::FastOneThread, Path::FastTwoThreads}) {
        SCOPED_TRACE(path == Path::FastOneThread ? "one thread" : "two threads");
        for (bool credited : {true, false}) {
            SCOPED_TRACE(credited ? "credited" : "not credited");
            ExpectSame(*Sweep(setup, path, credited, eachPass), *plain, credited);
        }
    }
}

std::string RuleName(VertexRule rule)
{
    return std::string(VertexRuleEntry(rule).Key);
}

// 0.60, 1.10, 1.60: the first pass never leaves the picture, the others leave it and come back.
// Every rule at every factor and both qualities; the largest poster (64 MB) in every variant under
// rule Any, and as a Run has it under the others.
TEST(FastPosterSweep, EveryRuleAndFactorAtQualitiesOneAndTwo)
{
    struct FactorAndQuality {
        std::int32_t Factor;
        std::int32_t Quality;
    };
    for (VertexRule rule : {VertexRule::Any, VertexRule::NotSame, VertexRule::NotNext, VertexRule::NotSecondNext,
                            VertexRule::NotNeighbour, VertexRule::NotNeighbourAfterRepeat}) {
        const bool any = rule == VertexRule::Any;
        std::vector<FactorAndQuality> runs = {{2, 2}, {4, 1}, {8, 1}};
        if (any)
            runs.push_back({8, 2});
        for (const FactorAndQuality& run : runs) {
            SCOPED_TRACE(RuleName(rule) + ", K = " + std::to_string(run.Factor) +
                         ", Q = " + std::to_string(run.Quality));
            ExpectFastSweepsMatchThePlainOne({SquareWithCentre, rule, 60, 160, 500, run.Quality, run.Factor, {}, 0},
                                             false, any || run.Factor < 8);
        }
    }
}

// The largest factor's gigabyte once, as the window's Run has it: two threads, credited.
TEST(FastPosterSweep, LargestFactor)
{
    const SweepSetup setup{Triangle, VertexRule::Any, 45, 105, 300, 1, 16, {}, 0};
    ExpectSame(*Sweep(setup, Path::FastTwoThreads, true, false), *Sweep(setup, Path::Plain, true, false), true);
}

TEST(FastPosterSweep, QualityWithoutAPoster)
{
    const std::vector<SweepSetup> setups = {
        {Triangle, VertexRule::Any, 45, 105, 300, 3, 0, {}, 0},
        {SquareWithCentre, VertexRule::NotNeighbour, 45, 105, 300, 2, 0, {}, 0},
    };
    for (const SweepSetup& setup : setups) {
        SCOPED_TRACE("K = " + std::to_string(setup.Factor) + ", Q = " + std::to_string(setup.Quality));
        ExpectFastSweepsMatchThePlainOne(setup);
    }
}

// A listener that wants the grid whole after every pass gets it after the whole pass of quality Q.
TEST(FastPosterSweep, EachPassSettledAtQualityTwo)
{
    ExpectFastSweepsMatchThePlainOne({Triangle, VertexRule::NotSame, 45, 75, 100, 2, 4, {}, 0}, true);
}

// One vertex at multiplier 1 puts every counted hit on it: poster cell (100 K, 100 K) takes about
// 90,000 hits per pass. Preset far enough below the limit the poster adds bare increments; close
// to it, it saturates exactly as the plain sweep's poster.
TEST(FastPosterSweep, PosterCellsNearTheLimitSaturateAsThePlainSweep)
{
    constexpr std::int32_t limit = std::numeric_limits<std::int32_t>::max();
    const std::vector<Vertex> lone = {{100, 100}};
    struct Case {
        const char* Name;
        std::int32_t Factor;
        std::int32_t Preset;
        bool ReachesLimit;
    };
    const Case cases[] = {
        {"two passes' hits away from the limit", 8, limit - 200000, false},
        {"a few hits from the limit", 8, limit - 3, true},
        {"half a pass from the limit", 2, limit - 45000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::int32_t vertexCell = 100 * c.Factor;
        const SweepSetup setup{lone,    VertexRule::Any, 100, 100, 1, 2, c.Factor, {{vertexCell, vertexCell}, {3, 7}},
                               c.Preset};
        ExpectFastSweepsMatchThePlainOne(setup);
        const auto plain = Sweep(setup, Path::Plain, false, false);
        EXPECT_EQ(plain->Poster->Cell(vertexCell, vertexCell) == limit, c.ReachesLimit);
        EXPECT_EQ(plain->Poster->Cell(3, 7), c.Preset);
    }
}

}  // namespace
