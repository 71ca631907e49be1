/*
 * Runs the chaos game one iteration at a time, with the point, the last two vertices and the
 * counters kept in the model; it is the reference that the fast sweep must match. SweepPasses
 * drives the passes. In each pass, every iteration draws a vertex, moves the point towards it and
 * adds a hit to the cell it lands on inside the picture, also crediting the vertex and counting at
 * poster size where asked. The listener gets PassFinished after each pass when it wants that, and
 * SweepFinished at the end.
 */
#include "poster_grid.h"
#include "random.h"
#include "sweep.h"
#include "sweep_rules.h"
#include "vertex_credits.h"

using namespace sweep_rules;

namespace {

// `credits` and `poster` may be null: then nothing is credited, or counted at poster size.
void Sweep(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener, VertexCredits* credits,
           std::int32_t iterationsPerPass = IterationsPerPass, PosterGrid* poster = nullptr)
{
    const double posterFactor = poster ? double(poster->Factor()) : 0.0;
    const std::int32_t vertices = ChoosableVertices(model);
    if (credits)
        credits->Reserve(std::max(vertices, 1));  // with no vertex every move goes to slot 0
    const bool eachPass = listener.WantsEachPass();
    const bool restricts = VertexRuleRestricts(model.Rule, vertices);
    SweepPasses(model, listener, [&] {
        for (std::int32_t i = 0; i < iterationsPerPass; ++i) {
            ++model.IterationCount;
            // Idle iterations are counted but draw nothing, so the generator advances only for
            // counted iterations.
            if (model.IterationCount < CountingThreshold)
                continue;
            std::int32_t k = RandomBelow(randomState, vertices);
            // Each redraw also steps the generator, so the state after a pass depends on every
            // earlier choice.
            while (restricts && VertexForbidden(model.Rule, k, model.LastVertex, model.VertexBeforeLast, vertices))
                k = RandomBelow(randomState, vertices);
            model.VertexBeforeLast = model.LastVertex;
            model.LastVertex = k;
            // Moves a DistanceMultiplier fraction of the way to the vertex: at 0.5, from 10
            // towards 30 gives 20.
            model.WalkX =
                (static_cast<double>(model.VertexX[k]) - model.WalkX) * model.DistanceMultiplier + model.WalkX;
            model.WalkY =
                (static_cast<double>(model.VertexY[k]) - model.WalkY) * model.DistanceMultiplier + model.WalkY;
            // Tested before truncating, because converting an out-of-range double to int32 is
            // undefined; NaN fails every comparison and -0.5 fails >= 0.0, so neither is counted.
            if (model.WalkX < PictureEdge && model.WalkY < PictureEdge && model.WalkX >= 0.0 && model.WalkY >= 0.0) {
                std::int32_t px = static_cast<std::int32_t>(model.WalkX);
                std::int32_t py = static_cast<std::int32_t>(model.WalkY);
                // x K is exact for K a power of two, and below 500 K for x below 500.
                if (poster)
                    poster->AddHit(static_cast<std::int32_t>(model.WalkX * posterFactor),
                                   static_cast<std::int32_t>(model.WalkY * posterFactor), k);
                // Checked before AddHit, so a hit on a cell already at CellLimit is not credited.
                if (credits && model.Cell(px, py) != CellLimit)
                    credits->Add(k, px * PictureSize + py);
                std::int32_t count = AddHit(model.Cell(px, py));
                if (count > model.MaxHits)
                    model.MaxHits = count;
            }
        }
        if (eachPass)
            listener.PassFinished(model);
    });
    listener.SweepFinished(model.MaxHits, model.IterationCount);
}

}  // namespace

void RunChaosGameStraightforward(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    Sweep(model, randomState, listener, nullptr);
}

void RunChaosGameStraightforward(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener,
                                 VertexCredits& credits)
{
    Sweep(model, randomState, listener, &credits);
}

void RunChaosGameAtQualityStraightforward(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener,
                                          std::int32_t quality, VertexCredits* credits, PosterGrid* poster)
{
    // Quality 3 runs 300000 iterations per pass.
    Sweep(model, randomState, listener, credits, std::clamp(quality, 1, MostQuality) * IterationsPerPass, poster);
}
