// The sweep's speed over the whole slider range (0.01 to 2.00 by 0.001: 1,991 passes, 199,100,000
// iterations) with a triangle of vertices, from the state at load:
//   (a) the production sweep RunChaosGame, on one thread and on two, and on a processor with
//       AVX-512 also as it runs without (the pair walkers alone);
//   (b) the plain sweep RunChaosGameStraightforward, the baseline;
//   (c) the floor of any one-walk-at-a-time sweep: the two dependent updates w = (v - w) * d + w
//       alone, over a precomputed vertex sequence.
// (a) and (b) must fill identical grids; the figures are ns per iteration and the ratios a/b, a/c.
// (a') is (a) crediting every hit to its vertex (vertex_credits.h), against (a) on as many threads;
// its grid must be (a)'s, its credits the same on one thread and two. Then the memory the credits
// take after the full range with 3, 16 and 100 vertices.
// Then the restricted chaos game over the same range: a square under "not the same vertex twice"
// and a pentagon under "not a neighbour of the last one", the production sweep against the
// plain one and against the unrestricted triangle's production figure; then the pentagon on one
// thread with its proposed vertices drawn by each path this machine runs (candidate_stream.h).
// Then a poster at K = 8 over the same range (a 4000 x 4000 grid, 64 MB), as the window's Run
// gives it, crediting: (p) the sweep counting the poster, against (a'); (m) a plain loop that only
// increments a poster grid with the same hits, pass by pass (the hits made beforehand, untimed):
// the memory's floor for counting them where they fall. Both posters must be identical.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "candidate_stream.h"
#include "chaos_model.h"
#include "full_range_triangle.h"
#include "poster_grid.h"
#include "random.h"
#include "sweep.h"
#include "sweep_wide_walkers.h"
#include "vertex_credits.h"
#include "vertex_presets.h"

namespace {

struct SweepRun {
    std::unique_ptr<TChaosModel> Model = std::make_unique<TChaosModel>();
    std::unique_ptr<VertexCredits> Credits;  // where the sweep credits
    std::uint64_t Generator = RandomStateAtLoad;
    std::int64_t Passes = 0;
};

// A restricted rule on the vertices of a preset.
struct RuleCase {
    const char* Name;
    const char* Preset;
    VertexRule Rule;
};

void PrepareAtLoad(SweepRun& run, const RuleCase* restricted = nullptr)
{
    // The model at load, with the range set as the sliders store it.
    run.Model = std::make_unique<TChaosModel>();
    run.Generator = RandomStateAtLoad;
    PlaceFullRangeTriangle(*run.Model);
    if (restricted) {
        ResetChaosGame(*run.Model);
        for (const PresetVertex& v : FindVertexPreset(restricted->Preset)->Vertices)
            PlaceVertex(*run.Model, v.X, v.Y);
        run.Model->Rule = restricted->Rule;
    }
}

using SweepFunction = void (*)(TChaosModel&, std::uint64_t&, SweepListener&);

void ProductionOneThread(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    RunChaosGame(model, randomState, listener, 1);
}

void ProductionTwoThreads(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    RunChaosGame(model, randomState, listener, 2);
}

// The production sweep as it runs on a processor without AVX-512: the wide walkers forbidden.
template <int Threads>
void PairWalkersOnly(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    fast_sweep::AllowWideWalkers(false);
    RunChaosGame(model, randomState, listener, Threads);
    fast_sweep::AllowWideWalkers(true);
}

// Wall-clock and processor time in seconds. On a machine shared with other work the processor
// time of the one-thread variants is the steadier figure; the two-thread sweep only shows its gain
// on the wall clock.
struct Times {
    double Wall = std::numeric_limits<double>::infinity();
    double Cpu = std::numeric_limits<double>::infinity();
    void KeepBest(const Times& other)
    {
        Wall = std::min(Wall, other.Wall);
        Cpu = std::min(Cpu, other.Cpu);
    }
};

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class Stopwatch {
public:
    Times Elapsed() const
    {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count(),
                ProcessSeconds() - cpuStart_};
    }

private:
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
    double cpuStart_ = ProcessSeconds();
};

Times TimeCreditingSweep(SweepRun& run, int threads)
{
    PrepareAtLoad(run);
    run.Credits = std::make_unique<VertexCredits>();
    SilentListener listener;
    Stopwatch stopwatch;
    RunChaosGame(*run.Model, run.Generator, listener, threads, *run.Credits);
    Times times = stopwatch.Elapsed();
    run.Passes = listener.Passes;
    return times;
}

// The memory of the credits after the full range with `vertices` vertices spread over the picture.
std::size_t CreditsMemory(std::int32_t vertices)
{
    auto model = std::make_unique<TChaosModel>();
    PlaceFullRangeTriangle(*model);
    ResetChaosGame(*model);
    for (std::int32_t k = 0; k < vertices; ++k)
        PlaceVertex(*model, vertices == 3 ? Triangle[k].X : SpreadVertex(k).X,
                    vertices == 3 ? Triangle[k].Y : SpreadVertex(k).Y);
    std::uint64_t state = RandomStateAtLoad;
    VertexCredits credits;
    SilentListener listener;
    RunChaosGame(*model, state, listener, DefaultSweepThreads(), credits);
    return credits.MemoryBytes();
}

Times TimeSweep(SweepRun& run, SweepFunction sweep, const RuleCase* restricted = nullptr)
{
    PrepareAtLoad(run, restricted);
    SilentListener listener;
    Stopwatch stopwatch;
    sweep(*run.Model, run.Generator, listener);
    Times times = stopwatch.Elapsed();
    run.Passes = listener.Passes;
    return times;
}

Times TimePosterSweep(SweepRun& run, PosterGrid& poster, int threads)
{
    PrepareAtLoad(run);
    run.Credits = std::make_unique<VertexCredits>();
    SilentListener listener;
    Stopwatch stopwatch;
    RunChaosGameAtQuality(*run.Model, run.Generator, listener, threads, 1, run.Credits.get(), &poster);
    Times times = stopwatch.Elapsed();
    run.Passes = listener.Passes;
    return times;
}

// The plain loop: each pass's poster cells of the triangle's walk (the plain sweep's, rule Any)
// are made first, then counted into `poster` by the timed loop alone.
Times TimePosterFloor(const std::vector<double>& multipliers, PosterGrid& poster)
{
    const double k = static_cast<double>(poster.Factor());
    const std::size_t side = static_cast<std::size_t>(poster.Side());
    std::int32_t* cells = &poster.Cell(0, 0);
    std::vector<std::uint32_t> hits;
    hits.reserve(IterationsPerPass);
    std::uint64_t state = RandomStateAtLoad;
    std::int64_t iterationCount = 0;
    double x = 250.0;
    double y = 250.0;
    Times total{0.0, 0.0};
    for (double d : multipliers) {
        hits.clear();
        for (std::int32_t i = 0; i < IterationsPerPass; ++i) {
            if (++iterationCount < CountingThreshold)
                continue;
            const Vertex& v = Triangle[RandomBelow(state, 3)];
            x = (static_cast<double>(v.X) - x) * d + x;
            y = (static_cast<double>(v.Y) - y) * d + y;
            if (x < PictureSize && y < PictureSize && x >= 0.0 && y >= 0.0)
                hits.push_back(static_cast<std::uint32_t>(static_cast<std::size_t>(x * k) * side +
                                                          static_cast<std::size_t>(y * k)));
        }
        Stopwatch stopwatch;
        for (std::uint32_t hit : hits)
            ++cells[hit];
        const Times pass = stopwatch.Elapsed();
        total.Wall += pass.Wall;
        total.Cpu += pass.Cpu;
    }
    return total;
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

Times TimeFloor(const std::vector<double>& multipliers)
{
    // One pass worth of vertices from the real generator, reused by every pass: the loads are off
    // the dependency chain anyway, and the table stays in cache as the sweep's vertex table does.
    std::vector<double> vertexX(IterationsPerPass);
    std::vector<double> vertexY(IterationsPerPass);
    std::uint64_t state = RandomStateAtLoad;
    for (std::int32_t i = 0; i < IterationsPerPass; ++i) {
        const Vertex& v = Triangle[RandomBelow(state, 3)];
        vertexX[i] = v.X;
        vertexY[i] = v.Y;
    }
    benchmark::DoNotOptimize(vertexX.data());
    benchmark::DoNotOptimize(vertexY.data());
    Stopwatch stopwatch;
    double result = FloorChains(vertexX, vertexY, multipliers, IterationsPerPass);
    benchmark::DoNotOptimize(result);
    return stopwatch.Elapsed();
}

bool SameResult(const SweepRun& a, const SweepRun& b)
{
    const TChaosModel& ma = *a.Model;
    const TChaosModel& mb = *b.Model;
    return ma.HitGrid == mb.HitGrid && ma.MaxHits == mb.MaxHits && ma.IterationCount == mb.IterationCount &&
           std::memcmp(&ma.WalkX, &mb.WalkX, sizeof ma.WalkX) == 0 &&
           std::memcmp(&ma.WalkY, &mb.WalkY, sizeof ma.WalkY) == 0 && ma.DistanceMultiplier == mb.DistanceMultiplier &&
           a.Generator == b.Generator && a.Passes == b.Passes && ma.LastVertex == mb.LastVertex &&
           ma.VertexBeforeLast == mb.VertexBeforeLast;
}

}  // namespace

// Returns 0 when the production sweep matched the baseline, 1 otherwise.
int RunSweepComparison(int repetitions)
{
    const std::vector<double> multipliers = SweepMultipliers();
    const double iterations = static_cast<double>(multipliers.size()) * IterationsPerPass;

    SweepRun fastOne;
    SweepRun fastTwo;
    SweepRun plain;
    SweepRun creditingOne;
    SweepRun creditingTwo;
    SweepRun pairRuns[2];
    const bool wide = fast_sweep::WideWalkersAvailable();
    Times best[4];
    Times crediting[2];
    Times pairBest[2];
    for (int r = 0; r < repetitions; ++r) {
        best[0].KeepBest(TimeSweep(fastOne, ProductionOneThread));
        best[1].KeepBest(TimeSweep(fastTwo, ProductionTwoThreads));
        if (wide) {
            pairBest[0].KeepBest(TimeSweep(pairRuns[0], PairWalkersOnly<1>));
            pairBest[1].KeepBest(TimeSweep(pairRuns[1], PairWalkersOnly<2>));
        }
        crediting[0].KeepBest(TimeCreditingSweep(creditingOne, 1));
        crediting[1].KeepBest(TimeCreditingSweep(creditingTwo, 2));
        best[2].KeepBest(TimeSweep(plain, RunChaosGameStraightforward));
        best[3].KeepBest(TimeFloor(multipliers));
    }
    auto perIteration = [iterations](double seconds) { return seconds / iterations * 1e9; };
    const double b = perIteration(best[2].Wall);
    const double c = perIteration(best[3].Wall);
    const double bCpu = perIteration(best[2].Cpu);
    const double cCpu = perIteration(best[3].Cpu);

    std::printf("Sweep 0.01 to 2.00 by 0.001: %zu passes, %.0f iterations, vertices (0,0) (499,0) (250,499); "
                "best of %d\n",
                multipliers.size(), iterations, repetitions);
    std::printf(
        "                                  wall ns/iteration  a/b    a/c    | processor ns/iteration  a/b    a/c\n");
    for (int threads = 1; threads <= 2; ++threads) {
        const double a = perIteration(best[threads - 1].Wall);
        const double aCpu = perIteration(best[threads - 1].Cpu);
        std::printf(
            "  (a) production, %d thread%s      %7.3f          %6.3f %6.3f | %7.3f                %6.3f %6.3f\n",
            threads, threads == 1 ? " " : "s", a, a / b, a / c, aCpu, aCpu / bCpu, aCpu / cCpu);
    }
    for (int threads = 1; wide && threads <= 2; ++threads) {
        const double a = perIteration(pairBest[threads - 1].Wall);
        const double aCpu = perIteration(pairBest[threads - 1].Cpu);
        std::printf(
            "  (a) pair walkers, %d thread%s    %7.3f          %6.3f %6.3f | %7.3f                %6.3f %6.3f\n",
            threads, threads == 1 ? " " : "s", a, a / b, a / c, aCpu, aCpu / bCpu, aCpu / cCpu);
    }
    for (int threads = 1; threads <= 2; ++threads) {
        const double a = perIteration(crediting[threads - 1].Wall);
        const double aCpu = perIteration(crediting[threads - 1].Cpu);
        std::printf("  (a') crediting, %d thread%s      %7.3f   /a %6.3f        | %7.3f             /a %6.3f\n",
                    threads, threads == 1 ? " " : "s", a, a / perIteration(best[threads - 1].Wall), aCpu,
                    aCpu / perIteration(best[threads - 1].Cpu));
    }
    std::printf("  (b) straightforward             %7.3f                        | %7.3f\n", b, bCpu);
    std::printf("  (c) single-chain floor          %7.3f                        | %7.3f\n", c, cCpu);

    bool same = true;
    for (int threads = 1; wide && threads <= 2; ++threads) {
        if (!SameResult(pairRuns[threads - 1], plain)) {
            std::printf("MISMATCH: the pair walkers on %d thread(s) differ from the straightforward sweep\n", threads);
            same = false;
        }
    }
    for (const SweepRun* fast : {&fastOne, &fastTwo}) {
        if (!SameResult(*fast, plain)) {
            std::printf("MISMATCH: the production sweep on %d thread(s) differs from the straightforward sweep\n",
                        fast == &fastOne ? 1 : 2);
            same = false;
        }
    }
    for (const SweepRun* credited : {&creditingOne, &creditingTwo}) {
        if (!SameResult(*credited, plain)) {
            std::printf("MISMATCH: the crediting sweep on %d thread(s) differs from the straightforward sweep\n",
                        credited == &creditingOne ? 1 : 2);
            same = false;
        }
    }
    if (!(*creditingOne.Credits == *creditingTwo.Credits)) {
        std::printf("MISMATCH: the credits on one thread differ from those on two\n");
        same = false;
    }
    if (!same)
        return 1;
    std::printf("  credits after the full range: 3 vertices %.2f MiB, 16 vertices %.2f MiB, 100 vertices %.2f MiB\n",
                static_cast<double>(creditingOne.Credits->MemoryBytes()) / (1 << 20),
                static_cast<double>(CreditsMemory(16)) / (1 << 20),
                static_cast<double>(CreditsMemory(100)) / (1 << 20));
    std::printf("  grids, MaxHits %.0f, IterationCount %lld, point and generator identical\n", plain.Model->MaxHits,
                static_cast<long long>(plain.Model->IterationCount));

    // The poster at K = 8, each run on a fresh grid as a user's Run has it.
    Times posterBest[2];
    Times posterFloor;
    SweepRun posterRuns[2];
    std::unique_ptr<PosterGrid> posters[2];
    std::unique_ptr<PosterGrid> floorPoster;
    for (int r = 0; r < repetitions; ++r) {
        for (int threads = 1; threads <= 2; ++threads) {
            posters[threads - 1].reset();
            posters[threads - 1] = std::make_unique<PosterGrid>(8);
            posterBest[threads - 1].KeepBest(TimePosterSweep(posterRuns[threads - 1], *posters[threads - 1], threads));
        }
        floorPoster.reset();
        floorPoster = std::make_unique<PosterGrid>(8);
        posterFloor.KeepBest(TimePosterFloor(multipliers, *floorPoster));
    }
    std::printf("Poster K = 8 (4000 x 4000, 64 MB) over the same range, crediting; m = the plain loop\n");
    std::printf(
        "                                  wall ns/iteration  /a'    /m     | processor ns/iteration  /a'    /m\n");
    const double m = perIteration(posterFloor.Wall);
    const double mCpu = perIteration(posterFloor.Cpu);
    for (int threads = 1; threads <= 2; ++threads) {
        const double p = perIteration(posterBest[threads - 1].Wall);
        const double pCpu = perIteration(posterBest[threads - 1].Cpu);
        std::printf(
            "  (p) poster sweep, %d thread%s     %7.3f          %6.3f %6.3f | %7.3f                %6.3f %6.3f\n",
            threads, threads == 1 ? " " : "s", p, p / perIteration(crediting[threads - 1].Wall), p / m, pCpu,
            pCpu / perIteration(crediting[threads - 1].Cpu), pCpu / mCpu);
        if (!SameResult(posterRuns[threads - 1], plain) ||
            !(*posterRuns[threads - 1].Credits == *creditingOne.Credits) ||
            !std::ranges::equal(posters[threads - 1]->Cells(), floorPoster->Cells())) {
            std::printf("MISMATCH: the poster sweep on %d thread(s) differs from the plain sweep or loop\n", threads);
            same = false;
        }
    }
    std::printf("  (m) plain loop, same hits       %7.3f                        | %7.3f\n", m, mCpu);
    posters[0].reset();
    posters[1].reset();
    floorPoster.reset();

    // The restricted rules; t is the unrestricted triangle's production figure on as many threads.
    const RuleCase ruleCases[] = {
        {"not-same, square", "square", VertexRule::NotSame},
        {"not-neighbour, pentagon", "pentagon", VertexRule::NotNeighbour},
    };
    std::printf("Restricted rules over the same range; t = the triangle's (a) on as many threads\n");
    std::printf(
        "                                  wall ns/iteration  /t     a/b    | processor ns/iteration  /t     a/b\n");
    SweepRun rulePlains[std::size(ruleCases)];
    for (std::size_t c = 0; c < std::size(ruleCases); ++c) {
        const RuleCase& rule = ruleCases[c];
        Times ruleBest[3];
        SweepRun ruleFast[2];
        SweepRun& rulePlain = rulePlains[c];
        for (int r = 0; r < repetitions; ++r) {
            ruleBest[0].KeepBest(TimeSweep(ruleFast[0], ProductionOneThread, &rule));
            ruleBest[1].KeepBest(TimeSweep(ruleFast[1], ProductionTwoThreads, &rule));
            ruleBest[2].KeepBest(TimeSweep(rulePlain, RunChaosGameStraightforward, &rule));
        }
        const double rb = perIteration(ruleBest[2].Wall);
        const double rbCpu = perIteration(ruleBest[2].Cpu);
        for (int threads = 1; threads <= 2; ++threads) {
            const double a = perIteration(ruleBest[threads - 1].Wall);
            const double aCpu = perIteration(ruleBest[threads - 1].Cpu);
            const double t = perIteration(best[threads - 1].Wall);
            const double tCpu = perIteration(best[threads - 1].Cpu);
            std::printf("  %-24s %d thread%s %7.3f          %6.3f %6.3f | %7.3f                %6.3f %6.3f\n",
                        rule.Name, threads, threads == 1 ? " " : "s", a, a / t, a / rb, aCpu, aCpu / tCpu,
                        aCpu / rbCpu);
            if (!SameResult(ruleFast[threads - 1], rulePlain)) {
                std::printf("MISMATCH: %s on %d thread(s) differs from the straightforward sweep\n", rule.Name,
                            threads);
                same = false;
            }
        }
        std::printf("  %-24s plain     %7.3f                        | %7.3f\n", rule.Name, rb, rbCpu);
    }

    const std::vector<fast_sweep::CandidatePath> paths = fast_sweep::CandidatePaths();
    std::printf("The pentagon on 1 thread by the path of its proposals: processor ns/iteration\n ");
    for (fast_sweep::CandidatePath path : paths) {
        fast_sweep::UseCandidatePath(path);
        Times pathBest;
        SweepRun run;
        for (int r = 0; r < repetitions; ++r)
            pathBest.KeepBest(TimeSweep(run, ProductionOneThread, &ruleCases[1]));
        std::printf(" %s %.3f", std::string(fast_sweep::CandidatePathName(path)).c_str(), perIteration(pathBest.Cpu));
        if (!SameResult(run, rulePlains[1])) {
            std::printf(" MISMATCH with the straightforward sweep");
            same = false;
        }
    }
    std::printf("\n");
    fast_sweep::UseCandidatePath(paths.front());
    return same ? 0 : 1;
}
