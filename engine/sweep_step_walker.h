#pragma once
// The sweep one move at a time, for a trace and for stepping through a walk: from a copy of the
// state (vertices, point, rule, last two vertices, IterationCount and the generator), the
// iterations that choose a vertex, each exactly as the plain sweep takes it at DistanceFrom: the
// same draws, the same rule, the same arithmetic. The idle iterations after a reset choose no
// vertex; they are passed over but counted. The state itself is never touched.

#include <array>
#include <cstdint>

#include "chaos_model.h"
#include "vertex_rules.h"

struct SweepStep {
    std::int64_t Iteration = 0;  // IterationCount after the step
    std::int32_t Vertex = 0;     // the slot chosen (slot 0 when there is no vertex, as in the sweep)
    double FromX = 0.0;          // the point before the move
    double FromY = 0.0;
    double X = 0.0;  // and after it
    double Y = 0.0;
    bool Hit = false;  // whether the point landed in the picture, in pixel (HitX, HitY)
    std::int32_t HitX = -1;
    std::int32_t HitY = -1;
};

class StepWalker {
public:
    StepWalker(const TChaosModel& model, std::uint64_t randomState);

    // The next iteration that chooses a vertex.
    SweepStep Next();

    // Where the walk stands after the steps so far, named as in the model.
    double WalkX() const { return x_; }
    double WalkY() const { return y_; }
    std::int64_t IterationCount() const { return iterationCount_; }
    std::int32_t LastVertex() const { return lastVertex_; }
    std::int32_t VertexBeforeLast() const { return vertexBeforeLast_; }
    std::uint64_t RandomState() const { return randomState_; }
    double Multiplier() const { return multiplier_; }

private:
    std::array<std::int32_t, VertexSlots> vertexX_;
    std::array<std::int32_t, VertexSlots> vertexY_;
    std::int32_t vertices_;
    VertexRule rule_;
    bool restricts_;
    double multiplier_;
    double x_;
    double y_;
    std::int64_t iterationCount_;
    std::int32_t lastVertex_;
    std::int32_t vertexBeforeLast_;
    std::uint64_t randomState_;
};
