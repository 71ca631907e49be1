#include "chaos_model.h"

#include <algorithm>

void ResetChaosGame(TChaosModel& model)
{
    model.WalkX = 250.0;
    model.WalkY = 250.0;
    model.MaxHits = 1.0;
    model.IterationCount = 0;
    model.VertexCount = 0;
    model.LastVertex = -1;
    model.VertexBeforeLast = -1;
    model.HitGrid.fill(0);
}

bool PlaceVertex(TChaosModel& model, std::int32_t x, std::int32_t y)
{
    // A count outside 0..VertexSlots can only come from code writing the model directly; refusing
    // keeps every write inside the slots.
    if (model.VertexCount < 0 || model.VertexCount >= VertexSlots)
        return false;
    model.VertexX[model.VertexCount] = x;
    model.VertexY[model.VertexCount] = y;
    ++model.VertexCount;
    return true;
}

bool UndoLastVertex(TChaosModel& model)
{
    // A count beyond the slots (written directly) reads as full, as the sweep reads it.
    if (model.VertexCount <= 0)
        return false;
    model.VertexCount = std::min(model.VertexCount, VertexSlots) - 1;
    return true;
}
