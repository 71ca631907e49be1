#include "chaos_model.h"

#include <algorithm>

#include "random.h"

constinit TChaosModel ChaosModel;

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

void ResetChaosGame()
{
    ResetChaosGame(ChaosModel);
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

bool PlaceVertex(std::int32_t x, std::int32_t y)
{
    return PlaceVertex(ChaosModel, x, y);
}

bool UndoLastVertex(TChaosModel& model)
{
    // A count beyond the slots (written directly) reads as full, as the sweep reads it.
    if (model.VertexCount <= 0)
        return false;
    model.VertexCount = std::min(model.VertexCount, VertexSlots) - 1;
    return true;
}

bool UndoLastVertex()
{
    return UndoLastVertex(ChaosModel);
}

void RestoreStateAtLoad()
{
    // The member initialisers of TChaosModel are the one definition of the values at load; a copy
    // kept in static storage, since a whole model would put a megabyte on the stack.
    static const TChaosModel atLoad{};
    ChaosModel = atLoad;
    RandomState = RandomStateAtLoad;
}
