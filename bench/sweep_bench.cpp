// The sweep's speed over the whole slider range (0.01 to 2.00 by 0.001: 1,991 passes, 199,100,000
// iterations) with a triangle of vertices, from the state at load:
//   (a) the production sweep RunChaosGame, on one thread and on two;
//   (b) the plain sweep RunChaosGameStraightforward, the baseline;
//   (c) the floor of any one-walk-at-a-time sweep: the two dependent updates w = (v - w) * d + w
//       alone, over a precomputed vertex sequence.
// (a) and (b) must fill identical grids; the figures are ns per iteration and the ratios a/b, a/c.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "chaos_model.h"
#include "random.h"
#include "sweep.h"

namespace {

struct TVertex {
    std::int32_t x;
    std::int32_t y;
};
constexpr TVertex Triangle[] = {{0, 0}, {499, 0}, {250, 499}};
constexpr double RangeFrom = 0.01;
constexpr double RangeTo = 2.00;
constexpr double RangeStep = 0.001;

class TSilentListener final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override { ++passes; }
    void SweepFinished(double, std::int64_t) override {}
    std::int64_t passes = 0;
};

struct TSweepRun {
    std::unique_ptr<TChaosModel> model = std::make_unique<TChaosModel>();
    std::uint64_t randomState = RandomStateAtLoad;
    std::int64_t passes = 0;
};

void PrepareAtLoad(TSweepRun& run)
{
    // The model at load, with the range set as the sliders store it.
    run.model = std::make_unique<TChaosModel>();
    run.randomState = RandomStateAtLoad;
    for (const TVertex& v : Triangle)
        PlaceVertex(*run.model, v.x, v.y);
    run.model->DistanceFrom = 1 / 100.0;
    run.model->DistanceTo = 200 / 100.0;
    run.model->DistanceStep = 1 / 1000.0;
}

using TSweepFunction = void (*)(TChaosModel&, std::uint64_t&, SweepListener&);

void ProductionOneThread(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    RunChaosGame(model, randomState, listener, 1);
}

void ProductionTwoThreads(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    RunChaosGame(model, randomState, listener, 2);
}

double TimeSweep(TSweepRun& run, TSweepFunction sweep)
{
    PrepareAtLoad(run);
    TSilentListener listener;
    auto start = std::chrono::steady_clock::now();
    sweep(*run.model, run.randomState, listener);
    auto end = std::chrono::steady_clock::now();
    run.passes = listener.passes;
    return std::chrono::duration<double>(end - start).count();
}

// The multipliers of the sweep, accumulated exactly as the sweep does.
std::vector<double> SweepMultipliers()
{
    std::vector<double> multipliers;
    for (double d = RangeFrom; d <= RangeTo; d += RangeStep)
        multipliers.push_back(d);
    return multipliers;
}

// Kept out of line so that the timed loop is this function and nothing else.
[[gnu::noinline]] double FloorChains(const std::vector<double>& vertexX, const std::vector<double>& vertexY,
                                     const std::vector<double>& multipliers, std::int32_t iterationsPerPass)
{
    double x = 250.0;
    double y = 250.0;
    const double* vx = vertexX.data();
    const double* vy = vertexY.data();
    for (double d : multipliers) {
        for (std::int32_t i = 0; i < iterationsPerPass; ++i) {
            x = (vx[i] - x) * d + x;
            y = (vy[i] - y) * d + y;
        }
    }
    return x + y;
}

double TimeFloor(const std::vector<double>& multipliers)
{
    // One pass worth of vertices from the real generator, reused by every pass: the loads are off
    // the dependency chain anyway, and the table stays in cache as the sweep's vertex table does.
    std::vector<double> vertexX(IterationsPerPass);
    std::vector<double> vertexY(IterationsPerPass);
    std::uint64_t state = RandomStateAtLoad;
    for (std::int32_t i = 0; i < IterationsPerPass; ++i) {
        const TVertex& v = Triangle[RandomBelow(state, 3)];
        vertexX[i] = v.x;
        vertexY[i] = v.y;
    }
    benchmark::DoNotOptimize(vertexX.data());
    benchmark::DoNotOptimize(vertexY.data());
    auto start = std::chrono::steady_clock::now();
    double result = FloorChains(vertexX, vertexY, multipliers, IterationsPerPass);
    benchmark::DoNotOptimize(result);
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

bool SameResult(const TSweepRun& a, const TSweepRun& b)
{
    const TChaosModel& ma = *a.model;
    const TChaosModel& mb = *b.model;
    return ma.HitGrid == mb.HitGrid && ma.MaxHits == mb.MaxHits && ma.IterationCount == mb.IterationCount &&
           std::memcmp(&ma.WalkX, &mb.WalkX, sizeof ma.WalkX) == 0 &&
           std::memcmp(&ma.WalkY, &mb.WalkY, sizeof ma.WalkY) == 0 &&
           ma.DistanceMultiplier == mb.DistanceMultiplier && a.randomState == b.randomState && a.passes == b.passes;
}

}  // namespace

// Returns 0 when the production sweep matched the baseline, 1 otherwise.
int RunSweepComparison(int repetitions)
{
    const std::vector<double> multipliers = SweepMultipliers();
    const double iterations = static_cast<double>(multipliers.size()) * IterationsPerPass;

    TSweepRun fastOne;
    TSweepRun fastTwo;
    TSweepRun plain;
    constexpr double never = std::numeric_limits<double>::infinity();
    double best[4] = {never, never, never, never};
    for (int r = 0; r < repetitions; ++r) {
        best[0] = std::min(best[0], TimeSweep(fastOne, ProductionOneThread));
        best[1] = std::min(best[1], TimeSweep(fastTwo, ProductionTwoThreads));
        best[2] = std::min(best[2], TimeSweep(plain, RunChaosGameStraightforward));
        best[3] = std::min(best[3], TimeFloor(multipliers));
    }

    const double a1 = best[0] / iterations * 1e9;
    const double a2 = best[1] / iterations * 1e9;
    const double b = best[2] / iterations * 1e9;
    const double c = best[3] / iterations * 1e9;
    std::printf("Sweep 0.01 to 2.00 by 0.001: %zu passes, %.0f iterations, vertices (0,0) (499,0) (250,499); "
                "best of %d\n",
                multipliers.size(), iterations, repetitions);
    std::printf("  (a) production sweep, 1 thread   %7.3f ns/iteration   a/b = %.3f   a/c = %.3f\n", a1, a1 / b, a1 / c);
    std::printf("  (a) production sweep, 2 threads  %7.3f ns/iteration   a/b = %.3f   a/c = %.3f\n", a2, a2 / b, a2 / c);
    std::printf("  (b) straightforward sweep        %7.3f ns/iteration\n", b);
    std::printf("  (c) single-chain floor           %7.3f ns/iteration\n", c);

    bool same = true;
    for (const TSweepRun* fast : {&fastOne, &fastTwo}) {
        if (!SameResult(*fast, plain)) {
            std::printf("MISMATCH: the production sweep on %d thread(s) differs from the straightforward sweep\n",
                        fast == &fastOne ? 1 : 2);
            same = false;
        }
    }
    if (!same)
        return 1;
    std::printf("  grids, MaxHits %.0f, IterationCount %lld, point and generator identical\n", plain.model->MaxHits,
                static_cast<long long>(plain.model->IterationCount));
    return 0;
}
