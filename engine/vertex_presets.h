#pragma once
// Vertex layouts at a click: the regular polygons, the polygons with their centre and the square
// with its edge midpoints, each with the distance at which its picture is a classic fractal.
// Coordinates are computed once, exactly the same on every machine.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chaos_model.h"

struct PresetVertex {
    std::int32_t X;
    std::int32_t Y;

    bool operator==(const PresetVertex&) const = default;
};

struct VertexPreset {
    std::string Key;                     // for the command line: "pentagon", "hexagon-centre", "carpet"
    std::string Caption;                 // for the menu, with the distance: "Pentagon (0.62)"
    std::vector<PresetVertex> Vertices;  // in the order they are placed
    std::int32_t DistancePosition;       // where the From and To sliders go: 62 for 0.62
};

// Every preset, in menu order: the regular 3- to 12-gons, the 3- to 8-gons with centre, the carpet.
const std::vector<VertexPreset>& VertexPresets();

// The preset with `key`, or nullptr when none has it.
const VertexPreset* FindVertexPreset(std::string_view key);

// What choosing the preset does to the model: Reset, the preset's vertices placed in order, From
// and To at its distance; the step and every other setting stay.
void ApplyVertexPreset(TChaosModel& model, const VertexPreset& preset);
