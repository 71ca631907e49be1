// The painter against the cheapest conceivable paint: a plain copy of the hit grid into the image
// (transposed, as the grid is x-major and the image row-major). Every scheme's PaintGrid should
// take at most twice the copy's time on a realistic grid. The grid is the one a user gets from the
// whole slider range (0.01 to 2.00 by 0.001) with a triangle of vertices, built once.
//
// Each case reports `vs_copy`: its time per paint divided by the copy's time per paint, the copy
// measured in the same process just before the first case that needs it. Both are thread CPU
// time, so that other processes on a busy machine do not skew the ratio.

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "chaos_model.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "random.h"
#include "sweep.h"

namespace {

class SilentListener final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
};

const TChaosModel& RealisticModel()
{
    static const std::unique_ptr<TChaosModel> model = [] {
        auto m = std::make_unique<TChaosModel>();
        PlaceVertex(*m, 0, 0);
        PlaceVertex(*m, 499, 0);
        PlaceVertex(*m, 250, 499);
        m->DistanceFrom = 1 * 0.01;
        m->DistanceTo = 200 * 0.01;
        m->DistanceStep = 1 * 0.001;
        m->ColorMultiplier = 7;
        std::uint64_t state = RandomStateAtLoad;
        SilentListener listener;
        RunChaosGame(*m, state, listener);
        return m;
    }();
    return *model;
}

void CopyGrid(const TChaosModel& model, ImageSink& sink)
{
    TColor* pixels = sink.Pixels();
    for (std::int32_t x = 0; x < PictureSize; ++x)
        for (std::int32_t y = 0; y < PictureSize; ++y)
            pixels[y * PictureSize + x] = static_cast<TColor>(model.HitGrid[x * PictureSize + y]);
    sink.PixelsWritten();
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <class Work>
double SecondsPerRun(Work&& work, int runs)
{
    const double start = CpuSeconds();
    for (int i = 0; i < runs; ++i) work();
    return (CpuSeconds() - start) / runs;
}

// The copy's time per paint: the best of several batches, so that a disturbed batch does not make
// every ratio look better than it is.
double CopySeconds()
{
    static const double seconds = [] {
        const TChaosModel& model = RealisticModel();
        auto sink = std::make_unique<ImageSink>();
        double best = 1e9;
        for (int batch = 0; batch < 15; ++batch)
            best = std::min(best, SecondsPerRun([&] {
                                CopyGrid(model, *sink);
                                benchmark::DoNotOptimize(sink->Pixels());
                                benchmark::ClobberMemory();
                            }, 50));
        return best;
    }();
    return seconds;
}

template <class Work>
void TimeAgainstCopy(benchmark::State& state, Work&& work)
{
    const double copy = CopySeconds();
    double total = 0.0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        work();
        benchmark::ClobberMemory();
        total += CpuSeconds() - start;
    }
    state.counters["vs_copy"] = total / double(state.iterations()) / copy;
    state.counters["copy_us"] = copy * 1e6;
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
BENCHMARK(BM_CopyGridIntoImage)->Unit(benchmark::kMicrosecond);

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
    for (std::string_view key : SchemeKeys) {
        std::string name = "BM_PaintGrid/" + std::string(key);
        std::replace(name.begin(), name.end(), ' ', '_');
        benchmark::RegisterBenchmark(name.c_str(), BM_PaintGrid, std::string(key))->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace
