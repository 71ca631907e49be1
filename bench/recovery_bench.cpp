// recovery_bench: what keeping the exploration for recovery costs the window, which does it on its
// event loop's thread every two minutes and on close. Every tick makes a copy of the state and compares it
// with the state last kept; only a change writes the document, synced to disk, through a temporary
// file renamed over the old one. The states are the whole slider range of the triangle (the
// realistic case, its hits credited to their vertices), the same with random counts everywhere (the
// grid's largest document), and 100 vertices after the whole range, whose credits make the largest
// document in use.

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "atomic_output.h"
#include "exploration.h"
#include "full_range_triangle.h"
#include "random.h"
#include "sweep.h"

namespace {

const Exploration& FullRange()
{
    static const std::unique_ptr<Exploration> exploration = [] {
        auto e = std::make_unique<Exploration>();
        PlaceFullRangeTriangle(e->Model);
        e->Generator = RandomStateAtLoad;
        SilentListener listener;
        RunChaosGame(e->Model, e->Generator, listener, DefaultSweepThreads(), e->Credits);
        return e;
    }();
    return *exploration;
}

const Exploration& HundredVertices()
{
    static const std::unique_ptr<Exploration> exploration = [] {
        auto e = std::make_unique<Exploration>();
        PlaceFullRangeTriangle(e->Model);
        ResetChaosGame(e->Model);
        for (std::int32_t k = 0; k < VertexSlots; ++k)
            PlaceVertex(e->Model, (k * 137 + 11) % PictureSize, (k * 251 + 7) % PictureSize);
        e->Generator = RandomStateAtLoad;
        SilentListener listener;
        RunChaosGame(e->Model, e->Generator, listener, DefaultSweepThreads(), e->Credits);
        return e;
    }();
    return *exploration;
}

const Exploration& RandomCounts()
{
    static const std::unique_ptr<Exploration> exploration = [] {
        auto e = std::make_unique<Exploration>(FullRange());
        e->Credits.Clear();  // credits are at most the counts: random counts have none
        std::uint64_t state = 12345;
        for (std::int32_t& count : e->Model.HitGrid) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            count = std::int32_t(state >> 40);
        }
        return e;
    }();
    return *exploration;
}

const Exploration& Case(const benchmark::State& state)
{
    return state.range(0) == 0 ? FullRange() : state.range(0) == 1 ? RandomCounts() : HundredVertices();
}

void Label(benchmark::State& state)
{
    state.SetLabel(state.range(0) == 0   ? "full-range triangle"
                   : state.range(0) == 1 ? "random counts"
                                         : "100 vertices, full range");
}

// A tick with nothing changed.
void BM_TickUnchanged(benchmark::State& state)
{
    const Exploration kept = Case(state);
    for (auto _ : state) {
        const auto current = std::make_unique<Exploration>(Case(state));
        benchmark::DoNotOptimize(*current == kept);
    }
    Label(state);
}

void BM_WriteDocument(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = WriteExploration(Case(state)).size();
    state.counters["document_bytes"] = double(bytes);
    Label(state);
}

// The document written whole, synced, and renamed over the last one.
void BM_Keep(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cge-recovery-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "recovery.cge").string();
    for (auto _ : state) {
        std::string error;
        if (!WriteWhole(path, WriteExploration(Case(state)), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder);
    Label(state);
}

}  // namespace

BENCHMARK(BM_TickUnchanged)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocument)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
