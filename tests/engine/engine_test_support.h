#pragma once
// Shared by the engine tests: a model on the heap (it holds a megabyte of counters), settings stored
// the way the sliders store them, and a listener that records every report.

#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "chaos_model.h"
#include "random.h"
#include "slider_scales.h"
#include "sweep.h"
#include "sweep_step_walker.h"

namespace engine_test {

struct Vertex {
    std::int32_t X;
    std::int32_t Y;
};

inline const std::vector<Vertex> Triangle = {{0, 0}, {499, 0}, {250, 499}};

// A model with the values at load.
inline std::unique_ptr<TChaosModel> ModelAtLoad()
{
    return std::make_unique<TChaosModel>();
}

inline void PlaceAll(TChaosModel& model, const std::vector<Vertex>& vertices)
{
    for (const Vertex& v : vertices)
        PlaceVertex(model, v.X, v.Y);
}

// The three sweep sliders: from and to in hundredths, step in thousandths.
inline void SetRange(TChaosModel& model, int fromPosition, int toPosition, int stepPosition)
{
    model.DistanceFrom = SliderSetting(DistanceFromSlider, fromPosition);
    model.DistanceTo = SliderSetting(DistanceToSlider, toPosition);
    model.DistanceStep = SliderSetting(DistanceStepSlider, stepPosition);
}

inline std::int64_t GridSum(const TChaosModel& model)
{
    return std::accumulate(model.HitGrid.begin(), model.HitGrid.end(), std::int64_t{0});
}

inline std::int32_t LargestCell(const TChaosModel& model)
{
    std::int32_t largest = 0;
    for (std::int32_t cell : model.HitGrid)
        largest = std::max(largest, cell);
    return largest;
}

inline std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A walk of single moves (`walker`, its hits counted into `walked`) ends where the plain sweep's
// pass ended (`swept`, with the generator state `sweptGenerator`): every hit, the point to the bit,
// the last two vertices, the count and the generator.
inline void ExpectWalkEndsWhereTheSweepEnded(const StepWalker& walker, const TChaosModel& walked,
                                             const TChaosModel& swept, std::uint64_t sweptGenerator)
{
    EXPECT_EQ(walker.IterationCount(), swept.IterationCount);
    EXPECT_EQ(walked.HitGrid, swept.HitGrid);
    EXPECT_EQ(Bits(walker.WalkX()), Bits(swept.WalkX));
    EXPECT_EQ(Bits(walker.WalkY()), Bits(swept.WalkY));
    EXPECT_EQ(walker.LastVertex(), swept.LastVertex);
    EXPECT_EQ(walker.VertexBeforeLast(), swept.VertexBeforeLast);
    EXPECT_EQ(walker.RandomState(), sweptGenerator);
}

// Every report in order; progress reports also note the multiplier of the pass that just ran.
class RecordingListener final : public SweepListener {
public:
    explicit RecordingListener(const TChaosModel& model) : model_(model) {}

    void SweepProgress(std::int32_t percent) override
    {
        Progress.push_back(percent);
        PassMultipliers.push_back(model_.DistanceMultiplier);
    }
    void SweepFinished(double maxHits, std::int64_t iterationCount) override
    {
        ++FinishedCalls;
        FinishedMaxHits = maxHits;
        FinishedIterations = iterationCount;
        FinishedAfterProgress = Progress.size();
    }

    std::vector<std::int32_t> Progress;
    std::vector<double> PassMultipliers;
    int FinishedCalls = 0;
    double FinishedMaxHits = 0.0;
    std::int64_t FinishedIterations = -1;
    std::size_t FinishedAfterProgress = 0;

private:
    const TChaosModel& model_;
};

using SweepFunction = void (*)(TChaosModel&, std::uint64_t&, SweepListener&);

struct NamedSweep {
    const char* Name;
    SweepFunction Run;
};

// Both sweeps must show every documented behaviour.
inline const NamedSweep BothSweeps[] = {
    {"Production", static_cast<SweepFunction>(RunChaosGame)},
    {"Straightforward", RunChaosGameStraightforward},
};

inline std::ostream& operator<<(std::ostream& out, const NamedSweep& sweep)
{
    return out << sweep.Name;
}

}  // namespace engine_test
