// The picture as sound (picture_sound.h), 20 seconds of it (882,000 samples), as the renderer's
// --picture-wav and the window's export make it: the worst case, every row sounding in every
// column (500 oscillators throughout), and the triangle's whole-range picture.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "chaos_model.h"
#include "full_range_triangle.h"
#include "picture_sound.h"
#include "random.h"
#include "sweep.h"

namespace {

void Render(benchmark::State& state, const TChaosModel& model)
{
    std::vector<float> samples;
    std::string error;
    for (auto _ : state) {
        if (!RenderPictureSound(model, PictureSoundDefaultSeconds, samples, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["ns_per_oscillator_sample"] =
        benchmark::Counter(double(PictureSize) * PictureSoundDefaultSeconds * PictureSoundRate,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PictureSoundEveryRow(benchmark::State& state)
{
    auto model = std::make_unique<TChaosModel>();
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        for (std::int32_t y = 0; y < PictureSize; ++y)
            model->Cell(x, y) = 1 + (x * 31 + y * 17) % 1000;
    }
    Render(state, *model);
}
BENCHMARK(BM_PictureSoundEveryRow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PictureSoundTriangle(benchmark::State& state)
{
    auto model = std::make_unique<TChaosModel>();
    std::uint64_t generator = RandomStateAtLoad;
    PlaceFullRangeTriangle(*model);
    SilentListener listener;
    RunChaosGame(*model, generator, listener);
    Render(state, *model);
}
BENCHMARK(BM_PictureSoundTriangle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
