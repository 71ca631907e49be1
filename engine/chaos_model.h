#pragma once
// The state of the chaos game: the hit counters of the picture, the placed vertices, the current
// point, the statistics shown to the user and the sweep and display settings. One instance,
// `ChaosModel`, lives for the whole process; nothing of it is saved or loaded.

#include <array>
#include <cstdint>
#include <string>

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
    std::string ColorScheme;  // empty at load; start-up sets "Blue to Red"

    std::int32_t& Cell(std::int32_t x, std::int32_t y) { return HitGrid[x * PictureSize + y]; }
    std::int32_t Cell(std::int32_t x, std::int32_t y) const { return HitGrid[x * PictureSize + y]; }

    bool operator==(const TChaosModel&) const = default;
};

// The one instance. Constant-initialised, so start-up code in any unit may write it.
extern constinit TChaosModel ChaosModel;

// "Reset": current point back to the centre, statistics cleared, vertex list emptied, every cell 0.
// Leaves the vertex slots' contents, the settings and the generator as they are.
void ResetChaosGame();
void ResetChaosGame(TChaosModel& model);

// A left click: records (x, y) in the next free slot. Returns false, and writes nothing, when all
// VertexSlots slots are taken.
bool PlaceVertex(std::int32_t x, std::int32_t y);
bool PlaceVertex(TChaosModel& model, std::int32_t x, std::int32_t y);

// Puts `ChaosModel` and the vertex generator back to their values at load. For tests and tools only.
void RestoreStateAtLoad();
