// The vertex presets: exact coordinates and distances, so that their pictures are the same on
// every machine, and what choosing one does to the model.

#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "vertex_presets.h"

namespace {

using namespace engine_test;

// One row per preset, in the order the menu lists them, since the test pairs row i with
// VertexPresets()[i]; Count is always checked, and Vertices only when it is non-empty.
struct PresetCase {
    const char* Key;
    const char* Caption;
    std::int32_t DistancePosition;
    std::vector<PresetVertex> Vertices;  // empty: only the count is checked
    std::size_t Count;
};

// The coordinates are lround(249.5 + 245 sin(2 pi k / n)), lround(249.5 - 245 cos(2 pi k / n)):
// (495, 249) on the square, since cos(pi / 2) is a hair above 0 in double precision.
const std::vector<PresetCase> PresetCases = {
    {"triangle", "Triangle (0.50)", 50, {{250, 5}, {462, 372}, {37, 372}}, 3},
    {"square", "Square (0.50)", 50, {{250, 5}, {495, 249}, {250, 495}, {5, 250}}, 4},
    {"pentagon", "Pentagon (0.62)", 62, {{250, 5}, {483, 174}, {394, 448}, {105, 448}, {16, 174}}, 5},
    {"hexagon", "Hexagon (0.67)", 67, {{250, 5}, {462, 127}, {462, 372}, {250, 495}, {37, 372}, {37, 127}}, 6},
    {"heptagon",
     "Heptagon (0.69)",
     69,
     {{250, 5}, {441, 97}, {488, 304}, {356, 470}, {143, 470}, {11, 304}, {58, 97}},
     7},
    {"octagon",
     "Octagon (0.71)",
     71,
     {{250, 5}, {423, 76}, {495, 249}, {423, 423}, {250, 495}, {76, 423}, {5, 250}, {76, 76}},
     8},
    {"nonagon", "Nonagon (0.74)", 74, {}, 9},
    {"decagon", "Decagon (0.76)", 76, {}, 10},
    {"hendecagon", "Hendecagon (0.78)", 78, {}, 11},
    {"dodecagon",
     "Dodecagon (0.79)",
     79,
     {{250, 5},
      {372, 37},
      {462, 127},
      {495, 249},
      {462, 372},
      {372, 462},
      {250, 495},
      {127, 462},
      {37, 372},
      {5, 250},
      {37, 127},
      {127, 37}},
     12},
    {"triangle-centre", "Triangle with centre (0.67)", 67, {{250, 5}, {462, 372}, {37, 372}, {250, 250}}, 4},
    {"square-centre", "Square with centre (0.67)", 67, {}, 5},
    {"pentagon-centre", "Pentagon with centre (0.67)", 67, {}, 6},
    {"hexagon-centre", "Hexagon with centre (0.67)", 67, {}, 7},
    {"heptagon-centre", "Heptagon with centre (0.67)", 67, {}, 8},
    {"octagon-centre", "Octagon with centre (0.67)", 67, {}, 9},
    {"carpet",
     "Square with edge midpoints (0.67)",
     67,
     {{5, 5}, {250, 5}, {494, 5}, {494, 250}, {494, 494}, {250, 494}, {5, 494}, {5, 250}},
     8},
};

// ASSERT_EQ on the sizes stops the test before the loop can index past the end of either list.
TEST(VertexPresets, HaveTheExactCoordinatesAndDistancesInMenuOrder)
{
    const std::vector<VertexPreset>& presets = VertexPresets();
    ASSERT_EQ(presets.size(), PresetCases.size());
    for (std::size_t i = 0; i < PresetCases.size(); ++i) {
        const PresetCase& c = PresetCases[i];
        SCOPED_TRACE(c.Key);
        const VertexPreset& preset = presets[i];
        EXPECT_EQ(preset.Key, c.Key);
        EXPECT_EQ(preset.Caption, c.Caption);
        EXPECT_EQ(preset.DistancePosition, c.DistancePosition);
        // Rows without written-out coordinates still prove the vertex count.
        EXPECT_EQ(preset.Vertices.size(), c.Count);
        if (!c.Vertices.empty()) {
            EXPECT_EQ(preset.Vertices, c.Vertices);
        }
        // Comparing addresses requires the lookup to return the element stored in the vector that
        // VertexPresets() returns, not a copy of it.
        EXPECT_EQ(FindVertexPreset(c.Key), &preset);
        // Every vertex must land on a pixel, with each coordinate in 0 to PictureSize - 1.
        for (const PresetVertex& v : preset.Vertices)
            EXPECT_TRUE(v.X >= 0 && v.X < PictureSize && v.Y >= 0 && v.Y < PictureSize);
    }
    // A polygon with its centre is the polygon, then the centre.
    const VertexPreset* hexagon = FindVertexPreset("hexagon");
    // The centre preset must be the hexagon's six vertices in the same order with {250, 250}
    // appended as the seventh.
    const VertexPreset* withCentre = FindVertexPreset("hexagon-centre");
    ASSERT_TRUE(hexagon && withCentre);
    std::vector<PresetVertex> expected = hexagon->Vertices;
    expected.push_back({250, 250});
    EXPECT_EQ(withCentre->Vertices, expected);
    // Keys match case-sensitively, so "Pentagon" finds nothing; "nonagon-centre" is not among the
    // keys, because the centre presets stop at the octagon.
    EXPECT_EQ(FindVertexPreset("Pentagon"), nullptr);
    EXPECT_EQ(FindVertexPreset("nonagon-centre"), nullptr);
}

TEST(VertexPresets, ChoosingOneResetsPlacesItsVerticesAndSetsTheDistance)
{
    // Load a model, then give it a picture, a distance range and a rule that differ from a fresh
    // load, so that every reset the preset performs can be seen.
    auto model = ModelAtLoad();
    PlaceAll(*model, Triangle);
    // The step set here is the one the check of DistanceStep against 0.007 expects to outlive the
    // preset.
    SetRange(*model, 10, 150, 7);
    model->Rule = VertexRule::NotSame;
    std::uint64_t state = RandomStateAtLoad;
    RecordingListener listener(*model);
    RunChaosGameStraightforward(*model, state, listener);
    // There must be counted pixels, or the zero sum checked below would prove nothing.
    ASSERT_GT(GridSum(*model), 0);

    const VertexPreset& pentagon = *FindVertexPreset("pentagon");
    // Applying the preset clears the grid and the iteration count, moves the walk back to 250 and
    // forgets the last vertex.
    ApplyVertexPreset(*model, pentagon);
    EXPECT_EQ(GridSum(*model), 0);
    EXPECT_EQ(model->IterationCount, 0);
    EXPECT_EQ(model->WalkX, 250.0);
    EXPECT_EQ(model->LastVertex, -1);
    ASSERT_EQ(model->VertexCount, 5);
    for (std::int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(model->VertexX[k], pentagon.Vertices[k].X);
        EXPECT_EQ(model->VertexY[k], pentagon.Vertices[k].Y);
    }
    // A DistancePosition of 62 sets both ends of the range to 0.62, so the sweep has a single
    // distance; exact equality requires the same double as the literal.
    EXPECT_EQ(model->DistanceFrom, 0.62);
    EXPECT_EQ(model->DistanceTo, 0.62);
    // The step and the rule stay as the user left them.
    EXPECT_EQ(model->DistanceStep, 0.007);
    // The rule survives even though NotSame was chosen for a triangle and now applies to a
    // pentagon.
    EXPECT_EQ(model->Rule, VertexRule::NotSame);
}

}  // namespace
