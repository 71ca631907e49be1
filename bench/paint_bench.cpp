// The painter against the cheapest conceivable paint: a plain copy of the hit grid into the image
// (transposed, as the grid is x-major and the image row-major). Every scheme's PaintGrid should
// take at most twice the copy's time on a realistic grid. The grid is the one a user gets from the
// whole slider range (0.01 to 2.00 by 0.001) with a triangle of vertices, built once.
//
// Each case reports `vs_copy`: its elapsed time per paint divided by the copy's, the copy measured
// in the same process just before the first case that needs it. Elapsed time, not the calling
// thread's CPU time, because the painter may hand part of a paint to a helper thread and the user
// waits for the whole of it. `cpu_vs_copy` is the same ratio of the whole process's CPU time, which
// counts the helper's share too. On a busy machine the elapsed times include waits for a core; run
// with repetitions and compare medians.
//
// The schemes that colour each hit by its vertex (vertex_schemes.h) paint the same grid from the
// credits of the same run, with the default palette, and the grid and credits of the same range
// with 16 vertices spread over the picture: BM_PaintByVertex.

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "chaos_model.h"
#include "color_schemes.h"
#include "full_range_triangle.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "random.h"
#include "sweep.h"
#include "vertex_credits.h"
#include "vertex_palette.h"
#include "vertex_schemes.h"

namespace {

struct RealisticRun {
    std::unique_ptr<TChaosModel> Model = std::make_unique<TChaosModel>();
    VertexCredits Credits;
};

const RealisticRun& Realistic()
{
    static const std::unique_ptr<RealisticRun> run = [] {
        auto r = std::make_unique<RealisticRun>();
        PlaceFullRangeTriangle(*r->Model);
        r->Model->ColorMultiplier = 7;
        std::uint64_t state = RandomStateAtLoad;
        SilentListener listener;
        RunChaosGame(*r->Model, state, listener, DefaultSweepThreads(), r->Credits);
        return r;
    }();
    return *run;
}

const TChaosModel& RealisticModel()
{
    return *Realistic().Model;
}

void CopyGrid(const TChaosModel& model, ImageSink& sink)
{
    TColor* pixels = sink.Pixels();
    for (std::int32_t x = 0; x < PictureSize; ++x)
        for (std::int32_t y = 0; y < PictureSize; ++y)
            pixels[y * PictureSize + x] = static_cast<TColor>(model.HitGrid[x * PictureSize + y]);
    sink.PixelsWritten();
}

double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct PaintTime {
    double Elapsed;  // seconds per run
    double Cpu;      // process CPU seconds per run, every thread
};

template <class Work>
PaintTime TimePerRun(Work&& work, int runs)
{
    const double start = Seconds(CLOCK_MONOTONIC);
    const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < runs; ++i)
        work();
    return {(Seconds(CLOCK_MONOTONIC) - start) / runs, (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / runs};
}

// The copy's time per paint: the best of several batches, so that a disturbed batch does not make
// every ratio look better than it is.
PaintTime CopyTime()
{
    static const PaintTime time = [] {
        const TChaosModel& model = RealisticModel();
        auto sink = std::make_unique<ImageSink>();
        PaintTime best{1e9, 1e9};
        for (int batch = 0; batch < 15; ++batch) {
            const PaintTime t = TimePerRun(
                [&] {
                    CopyGrid(model, *sink);
                    benchmark::DoNotOptimize(sink->Pixels());
                    benchmark::ClobberMemory();
                },
                50);
            best.Elapsed = std::min(best.Elapsed, t.Elapsed);
            best.Cpu = std::min(best.Cpu, t.Cpu);
        }
        return best;
    }();
    return time;
}

template <class Work>
void TimeAgainstCopy(benchmark::State& state, Work&& work)
{
    const PaintTime copy = CopyTime();
    PaintTime total{0.0, 0.0};
    for (auto _ : state) {
        const PaintTime t = TimePerRun(
            [&] {
                work();
                benchmark::ClobberMemory();
            },
            1);
        total.Elapsed += t.Elapsed;
        total.Cpu += t.Cpu;
    }
    const double runs = double(state.iterations());
    state.counters["vs_copy"] = total.Elapsed / runs / copy.Elapsed;
    state.counters["cpu_vs_copy"] = total.Cpu / runs / copy.Cpu;
    state.counters["copy_us"] = copy.Elapsed * 1e6;
}

void BM_CopyGridIntoImage(benchmark::State& state)
{
    const TChaosModel& model = RealisticModel();
    auto sink = std::make_unique<ImageSink>();
    TimeAgainstCopy(state, [&] {
        CopyGrid(model, *sink);
        benchmark::DoNotOptimize(sink->Pixels());
    });
}
BENCHMARK(BM_CopyGridIntoImage)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PaintGrid(benchmark::State& state, std::string scheme)
{
    const TChaosModel& model = RealisticModel();
    auto sink = std::make_unique<ImageSink>();
    TimeAgainstCopy(state, [&] {
        PaintGrid(model, scheme, *sink);
        benchmark::DoNotOptimize(sink->Pixels());
    });
    state.SetLabel("MaxHits " + std::to_string(static_cast<long long>(model.MaxHits)) + ", multiplier " +
                   std::to_string(model.ColorMultiplier));
}

const int RegisterPaintCases = [] {
    for (const ColorSchemeEntry& entry : ColorSchemes) {
        const std::string_view key = entry.Key;
        std::string name = "BM_PaintGrid/" + std::string(key);
        std::replace(name.begin(), name.end(), ' ', '_');
        benchmark::RegisterBenchmark(name.c_str(), BM_PaintGrid, std::string(key))
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    return 0;
}();

// The full range with `vertices` vertices spread over the picture, built once.
const RealisticRun& SpreadRun(std::int32_t vertices)
{
    static std::map<std::int32_t, std::unique_ptr<RealisticRun>> runs;
    std::unique_ptr<RealisticRun>& run = runs[vertices];
    if (!run) {
        run = std::make_unique<RealisticRun>();
        for (std::int32_t k = 0; k < vertices; ++k)
            PlaceVertex(*run->Model, SpreadVertex(k).X, SpreadVertex(k).Y);
        run->Model->DistanceFrom = RangeFrom;
        run->Model->DistanceTo = RangeTo;
        run->Model->DistanceStep = RangeStep;
        run->Model->ColorMultiplier = 7;
        std::uint64_t state = RandomStateAtLoad;
        SilentListener listener;
        RunChaosGame(*run->Model, state, listener, DefaultSweepThreads(), run->Credits);
    }
    return *run;
}

void BM_PaintByVertex(benchmark::State& state, std::string scheme, std::int32_t vertices)
{
    const RealisticRun& run = vertices == 3 ? Realistic() : SpreadRun(vertices);
    const VertexPalette palette = DefaultVertexPalette();
    auto sink = std::make_unique<ImageSink>();
    TimeAgainstCopy(state, [&] {
        PaintVertexScheme(*run.Model, run.Credits, palette, scheme, *sink);
        benchmark::DoNotOptimize(sink->Pixels());
    });
    state.SetLabel(std::to_string(run.Credits.Vertices()) + " vertices, MaxHits " +
                   std::to_string(static_cast<long long>(run.Model->MaxHits)));
}

const int RegisterByVertexCases = [] {
    for (const std::int32_t vertices : {3, 16}) {
        for (const VertexSchemeEntry& entry : VertexSchemes) {
            std::string name = "BM_PaintByVertex/" + std::string(entry.Key) + "/" + std::to_string(vertices);
            std::replace(name.begin(), name.end(), ' ', '_');
            benchmark::RegisterBenchmark(name.c_str(), BM_PaintByVertex, std::string(entry.Key), vertices)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    }
    return 0;
}();

}  // namespace
