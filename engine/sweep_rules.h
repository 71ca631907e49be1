#pragma once
// The rules that the plain and the fast sweep share, so that both take exactly the same decisions
// outside the iterations themselves.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "chaos_model.h"
#include "sweep.h"

namespace sweep_rules {

inline constexpr double PictureEdge = static_cast<double>(PictureSize);
inline constexpr std::int32_t CellLimit = std::numeric_limits<std::int32_t>::max();

// The number of vertices to choose from. The model is a plain record that code may write
// directly; a count outside the slots is read as the nearest valid one rather than indexing
// beyond them.
inline std::int32_t ChoosableVertices(const TChaosModel& model)
{
    return std::clamp(model.VertexCount, 0, VertexSlots);
}

// Percent of the range done after the pass at `multiplier`. Only called when DistanceTo differs
// from DistanceFrom; the clamp only matters for infinite or NaN settings, which the sliders never
// produce, and keeps the conversion to an integer defined.
inline std::int32_t ProgressPercent(const TChaosModel& model, double multiplier)
{
    double percent = (multiplier - model.DistanceFrom) / (model.DistanceTo - model.DistanceFrom) * 100.0;
    if (!(percent >= 0.0))
        return 0;
    if (percent >= 100.0)
        return 100;
    return static_cast<std::int32_t>(percent);
}

// The multiplier of the next pass, or false when the sweep is over. A step that does not raise the
// multiplier (zero, negative, NaN, or too small to change it) would never end the sweep; the
// sliders never give one, and the sweep then stops after the pass it has run.
inline bool NextMultiplier(TChaosModel& model)
{
    double next = model.DistanceMultiplier + model.DistanceStep;
    bool advanced = next > model.DistanceMultiplier;
    model.DistanceMultiplier = next;
    return advanced && model.DistanceMultiplier <= model.DistanceTo;
}

// The frame of a sweep: one pass at each multiplier from DistanceFrom up to DistanceTo by
// DistanceStep, each followed by its progress report. `runPass` runs the pass at the model's
// DistanceMultiplier; the final report is the caller's, once its sweep has settled.
template <class RunPass>
void SweepPasses(TChaosModel& model, SweepListener& listener, RunPass&& runPass)
{
    const bool reportProgress = model.DistanceTo != model.DistanceFrom;
    model.DistanceMultiplier = model.DistanceFrom;
    bool running = model.DistanceMultiplier <= model.DistanceTo;
    while (running) {
        runPass();
        if (reportProgress)
            listener.SweepProgress(ProgressPercent(model, model.DistanceMultiplier));
        running = NextMultiplier(model) && !listener.StopRequested();
    }
}

// One hit: the count saturates at CellLimit instead of wrapping; returns the new count.
inline std::int32_t AddHit(std::int32_t& cell)
{
    cell += cell != CellLimit ? 1 : 0;
    return cell;
}

// Idle iterations at the start of a pass: the ones that bring IterationCount up to
// CountingThreshold - 1 move nothing and draw nothing.
inline std::int32_t IdleIterations(std::int64_t iterationCount)
{
    std::int64_t idle = CountingThreshold - 1 - iterationCount;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(idle, 0, IterationsPerPass));
}

}  // namespace sweep_rules
