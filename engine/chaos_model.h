#pragma once
// The state of the chaos game: the hit counters of the picture, the placed vertices, the current
// point, the statistics shown to the user and the sweep and display settings.

#include <array>
#include <cstdint>
#include <string>

#include "vertex_rules.h"

inline constexpr std::int32_t PictureSize = 500;  // the picture is PictureSize x PictureSize pixels
inline constexpr std::int32_t CellCount = PictureSize * PictureSize;
inline constexpr std::int32_t VertexSlots = 100;

struct TChaosModel {
    // Hit counters, x-major: cell (x, y) is element x * PictureSize + y.
    std::array<std::int32_t, CellCount> HitGrid{};
    std::array<std::int32_t, VertexSlots> VertexX{};
    std::array<std::int32_t, VertexSlots> VertexY{};
    std::int32_t VertexCount = 0;
    double WalkX = 250.0;
    double WalkY = 250.0;
    double MaxHits = 1.0;             // largest cell count, never below 1, always a whole number
    std::int64_t IterationCount = 0;  // 64 bits so that it never wraps into idle iterations again
    double DistanceFrom = 0.5;
    double DistanceTo = 0.5;
    double DistanceStep = 0.001;
    double DistanceMultiplier = 0.0;
    std::int32_t ColorMultiplier = 1;
    std::string ColorScheme;  // a key of render/color_schemes.h; an exploration starts with the first
    VertexRule Rule = VertexRule::Any;
    // The last two vertices chosen, as slot indices: LastVertex the last, VertexBeforeLast the one
    // before; -1 until chosen. Kept under every rule, so that a change of rule is well defined.
    std::int32_t LastVertex = -1;
    std::int32_t VertexBeforeLast = -1;

    std::int32_t& Cell(std::int32_t x, std::int32_t y) { return HitGrid[x * PictureSize + y]; }
    std::int32_t Cell(std::int32_t x, std::int32_t y) const { return HitGrid[x * PictureSize + y]; }

    bool operator==(const TChaosModel&) const = default;
};

// "Reset": current point back to the centre, statistics cleared, vertex list emptied, the last two
// vertices forgotten, every cell 0. Leaves the vertex slots' contents, the settings (the rule
// among them) and the generator as they are.
void ResetChaosGame(TChaosModel& model);

// A left click: records (x, y) in the next free slot. Returns false, and writes nothing, when all
// VertexSlots slots are taken.
bool PlaceVertex(TChaosModel& model, std::int32_t x, std::int32_t y);

// Takes back the last vertex placed: VertexCount goes down by one, its slot keeps its coordinates
// (as slots do after a reset). Returns false, and changes nothing, when there is no vertex.
bool UndoLastVertex(TChaosModel& model);
