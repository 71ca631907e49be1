/*
 * Builds the preset table once from a list of polygon names. Each regular polygon gets vertices on
 * a circle and a distance position derived from the ratio at which its copies touch. The 3- to
 * 8-gons then appear again with a centre vertex at a fixed distance, and the carpet ends the list.
 * VertexPresets keeps the table in a function-local static and FindVertexPreset searches it by
 * key. ApplyVertexPreset resets the model, places the vertices in order and sets both distance
 * sliders.
 */
#include "vertex_presets.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "slider_scales.h"

namespace {

struct PolygonName {
    std::int32_t Sides;
    const char* Key;
    const char* Caption;
};

constexpr PolygonName PolygonNames[] = {
    {3, "triangle", "Triangle"},    {4, "square", "Square"},     {5, "pentagon", "Pentagon"},
    {6, "hexagon", "Hexagon"},      {7, "heptagon", "Heptagon"}, {8, "octagon", "Octagon"},
    {9, "nonagon", "Nonagon"},      {10, "decagon", "Decagon"},  {11, "hendecagon", "Hendecagon"},
    {12, "dodecagon", "Dodecagon"},
};

// The centre variants end here because MakePresets' second loop breaks at the first entry with
// more sides, which relies on PolygonNames being in ascending order.
constexpr std::int32_t LargestPolygonWithCentre = 8;
constexpr std::int32_t CentreDistance = 67;

// Vertex k at the top for k = 0, clockwise on screen (y grows downwards), on a circle of radius 245
// about the picture's middle.
std::vector<PresetVertex> RegularPolygon(std::int32_t n)
{
    std::vector<PresetVertex> vertices;
    for (std::int32_t k = 0; k < n; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / n;
        // The 249.5 offset with lround puts vertex 0 of any n at (250, 5): x = lround(249.5) = 250
        // and y = lround(249.5 - 245) = lround(4.5) = 5, the same top-middle point as the
        // carpet's.
        vertices.push_back({static_cast<std::int32_t>(std::lround(249.5 + 245.0 * std::sin(angle))),
                            static_cast<std::int32_t>(std::lround(249.5 - 245.0 * std::cos(angle)))});
    }
    return vertices;
}

// The contraction at which the copies of an n-gon's picture just touch: d = 1 - r with
// r = 1 / (2 (1 + sum over j = 1 .. floor(n/4) of cos(2 pi j / n))), on the sliders' grid.
std::int32_t PolygonDistancePosition(std::int32_t n)
{
    // The sum starts at 1 for the j = 0 term. For n = 5 it is 1 + cos(72°) ≈ 1.309, so r ≈ 0.382
    // and d ≈ 0.618. For n = 3 or 4 no term is added (or cos 90° ≈ 0), so r = 0.5.
    double sum = 1.0;
    for (std::int32_t j = 1; j <= n / 4; ++j)
        sum += std::cos(2.0 * std::numbers::pi * j / n);
    const double ratio = 1.0 / (2.0 * sum);
    return SliderPosition(DistanceFromSlider, 1.0 - ratio);
}

std::string WithDistance(const std::string& caption, std::int32_t position)
{
    char distance[16];
    // The caption shows the setting read back from the grid position, which is the value the
    // sliders will actually take, not the exact d.
    std::snprintf(distance, sizeof distance, "%.2f", SliderSetting(DistanceFromSlider, position));
    return caption + " (" + distance + ")";
}

std::vector<VertexPreset> MakePresets()
{
    std::vector<VertexPreset> presets;
    for (const PolygonName& name : PolygonNames) {
        const std::int32_t position = PolygonDistancePosition(name.Sides);
        presets.push_back({name.Key, WithDistance(name.Caption, position), RegularPolygon(name.Sides), position});
    }
    for (const PolygonName& name : PolygonNames) {
        if (name.Sides > LargestPolygonWithCentre)
            break;
        std::vector<PresetVertex> vertices = RegularPolygon(name.Sides);
        // The centre is appended after the polygon's vertices, so it is placed last and gets the
        // highest index.
        vertices.push_back({250, 250});
        presets.push_back({std::string(name.Key) + "-centre",
                           WithDistance(std::string(name.Caption) + " with centre", CentreDistance), vertices,
                           CentreDistance});
    }
    // The eight points are the corners and edge midpoints of the square spanning 5 to 494, listed
    // clockwise from the top-left.
    presets.push_back({"carpet",
                       WithDistance("Square with edge midpoints", CentreDistance),
                       {{5, 5}, {250, 5}, {494, 5}, {494, 250}, {494, 494}, {250, 494}, {5, 494}, {5, 250}},
                       CentreDistance});
    return presets;
}

}  // namespace

const std::vector<VertexPreset>& VertexPresets()
{
    // The table is built on the first call, with initialisation that is thread-safe under C++11
    // rules. It then lives to program end, so the references and the pointers from
    // FindVertexPreset stay valid.
    static const std::vector<VertexPreset> presets = MakePresets();
    return presets;
}

const VertexPreset* FindVertexPreset(std::string_view key)
{
    for (const VertexPreset& preset : VertexPresets())
        if (preset.Key == key)
            return &preset;
    return nullptr;
}

void ApplyVertexPreset(TChaosModel& model, const VertexPreset& preset)
{
    // The reset comes first, so the preset's vertices are the only ones placed.
    ResetChaosGame(model);
    for (const PresetVertex& v : preset.Vertices)
        PlaceVertex(model, v.X, v.Y);
    // From and To take the same position, each on its own slider's scale.
    model.DistanceFrom = SliderSetting(DistanceFromSlider, preset.DistancePosition);
    model.DistanceTo = SliderSetting(DistanceToSlider, preset.DistancePosition);
}
