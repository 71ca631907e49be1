/*
 * Replays a model's sweep one vertex-choosing iteration at a time on a private copy of its state,
 * reporting each move and any pixel hit.
 */
#include "sweep_step_walker.h"

#include <algorithm>

#include "random.h"
#include "sweep_rules.h"

using namespace sweep_rules;

StepWalker::StepWalker(const TChaosModel& model, std::uint64_t randomState)
    : vertexX_(model.VertexX),
      vertexY_(model.VertexY),
      vertices_(ChoosableVertices(model)),
      rule_(model.Rule),
      restricts_(VertexRuleRestricts(model.Rule, vertices_)),
      multiplier_(model.DistanceFrom),
      x_(model.WalkX),
      y_(model.WalkY),
      iterationCount_(model.IterationCount),
      lastVertex_(model.LastVertex),
      vertexBeforeLast_(model.VertexBeforeLast),
      randomState_(randomState)
{}

SweepStep StepWalker::Next()
{
    // The idle iterations bring the count to the one before the first that counts.
    iterationCount_ = std::max(iterationCount_, CountingThreshold - 1) + 1;
    // Redraws until the rule allows k; a rule that restricts nothing keeps the first draw.
    std::int32_t k = RandomBelow(randomState_, vertices_);
    while (restricts_ && VertexForbidden(rule_, k, lastVertex_, vertexBeforeLast_, vertices_))
        k = RandomBelow(randomState_, vertices_);
    // The two previous choices shift only after k is accepted, so rejected draws never feed the
    // rule.
    vertexBeforeLast_ = lastVertex_;
    lastVertex_ = k;
    SweepStep step;
    step.Iteration = iterationCount_;
    step.Vertex = k;
    step.FromX = x_;
    step.FromY = y_;
    // The plain sweep's expressions, operation for operation.
    x_ = (static_cast<double>(vertexX_[std::size_t(k)]) - x_) * multiplier_ + x_;
    y_ = (static_cast<double>(vertexY_[std::size_t(k)]) - y_) * multiplier_ + y_;
    step.X = x_;
    step.Y = y_;
    // NaN fails every comparison, so such a point never counts as a hit.
    if (x_ < PictureEdge && y_ < PictureEdge && x_ >= 0.0 && y_ >= 0.0) {
        step.Hit = true;
        step.HitX = static_cast<std::int32_t>(x_);
        step.HitY = static_cast<std::int32_t>(y_);
    }
    return step;
}
