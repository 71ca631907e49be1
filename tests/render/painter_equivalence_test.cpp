// The painter's shortcuts (tables of colours per count, integer neighbour sums, block-wise
// writing) must give exactly the picture of the literal per-pixel rules, on any grid.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "color_schemes.h"
#include "grid_painter.h"
#include "painter_test_support.h"
#include "quiet_listener.h"
#include "reference_painter.h"
#include "sweep.h"

namespace {

struct GridCase {
    const char* Name;
    std::function<void(TChaosModel&)> Fill;  // sets the cells and MaxHits
    std::vector<std::int32_t> Multipliers;
};

// Test listings show the grid's name instead of the bytes of the case.
void PrintTo(const GridCase& grid, std::ostream* out)
{
    *out << grid.Name;
}

void SetMaxHitsFromGrid(TChaosModel& model)
{
    std::int32_t largest = 1;
    for (std::int32_t c : model.HitGrid)
        largest = std::max(largest, c);
    model.MaxHits = largest;
}

const std::vector<GridCase> Grids = {
    {"uniform counts up to 5000",
     [](TChaosModel& m) {
         std::mt19937 random(1);
         std::uniform_int_distribution<std::int32_t> counts(0, 5000);
         for (auto& c : m.HitGrid)
             c = counts(random);
         SetMaxHitsFromGrid(m);
     },
     {1, 7, 1000}},
    {"sparse",
     [](TChaosModel& m) {
         std::mt19937 random(2);
         std::uniform_int_distribution<std::int32_t> cell(0, CellCount - 1), counts(1, 50);
         for (int i = 0; i < 2500; ++i)
             m.HitGrid[cell(random)] = counts(random);
         SetMaxHitsFromGrid(m);
     },
     {1, 3, 1000}},
    {"MaxHits 1",
     [](TChaosModel& m) {
         std::mt19937 random(3);
         for (auto& c : m.HitGrid)
             c = std::int32_t(random() & 1);
         m.MaxHits = 1;
     },
     {1, 2, 1000}},
    {"counts spread over nine decades",
     [](TChaosModel& m) {
         std::mt19937 random(4);
         std::uniform_real_distribution<double> exponent(0.0, std::log(2.0e9));
         for (auto& c : m.HitGrid)
             c = random() % 5 == 0 ? 0 : std::int32_t(std::exp(exponent(random)));
         SetMaxHitsFromGrid(m);
     },
     {1, 10, 1000}},
    {"huge counts near 2^31",
     [](TChaosModel& m) {
         std::mt19937 random(5);
         std::uniform_int_distribution<std::int32_t> below(0, 1 << 22);
         for (auto& c : m.HitGrid)
             c = random() % 7 == 0 ? 0 : 2147483647 - below(random);
         m.MaxHits = 2147483647.0;
     },
     {1, 1000}},
    {"a sweep from three vertices",
     [](TChaosModel& m) {
         PlaceVertex(m, 0, 0);
         PlaceVertex(m, 499, 0);
         PlaceVertex(m, 250, 499);
         m.DistanceFrom = 0.30;
         m.DistanceTo = 1.20;
         m.DistanceStep = 0.03;
         std::uint64_t state = 22695478;
         test_support::QuietListener listener;
         RunChaosGameStraightforward(m, state, listener);
     },
     {1, 5, 1000}},
    // The neighbour schemes switch from integer sums to the literal floating-point rule when a
    // count reaches 2^21 (eight of them no longer sum exactly in single precision).
    {"largest counts the integer neighbour rule takes",
     [](TChaosModel& m) {
         std::mt19937 random(7);
         std::uniform_int_distribution<std::int32_t> counts((1 << 21) - 4000, (1 << 21) - 1);
         for (auto& c : m.HitGrid)
             c = random() % 3 == 0 ? 0 : counts(random);
         m.Cell(100, 100) = (1 << 21) - 1;
         SetMaxHitsFromGrid(m);
     },
     {1, 7}},
    {"one count just beyond the integer neighbour rule",
     [](TChaosModel& m) {
         std::mt19937 random(7);
         std::uniform_int_distribution<std::int32_t> counts((1 << 21) - 4000, (1 << 21) - 1);
         for (auto& c : m.HitGrid)
             c = random() % 3 == 0 ? 0 : counts(random);
         m.Cell(499, 499) = 1 << 21;  // a border cell, only ever a neighbour
         SetMaxHitsFromGrid(m);
     },
     {7}},
    // Counts from 2^21 up, whose sums single precision rounds: each 3 x 3 patch holds a centre
    // within a few hits of one fourteenth of its neighbours' exact sum, where the rounded sum and
    // the exact one can fall on either side of twice the centre.
    {"neighbour sums that single precision rounds",
     [](TChaosModel& m) {
         std::mt19937 random(10);
         std::uniform_int_distribution<std::int32_t> counts((1 << 22) - (1 << 20), (1 << 22) - 1);
         for (auto& c : m.HitGrid)
             c = counts(random);
         for (std::int32_t x = 1; x < PictureSize - 1; x += 3)
             for (std::int32_t y = 1; y < PictureSize - 1; y += 3) {
                 std::int64_t sum = 0;
                 for (std::int32_t i = -1; i <= 1; ++i)
                     for (std::int32_t j = -1; j <= 1; ++j)
                         if (i != 0 || j != 0)
                             sum += m.Cell(x + i, y + j);
                 m.Cell(x, y) = std::int32_t(sum / 14) + (x + y) % 7 - 3;
             }
         SetMaxHitsFromGrid(m);
     },
     {7}},
    // Small counts among much fuller neighbours give neighbour values from -1 to about 80, on both
    // sides of every multiple of 7h, so that values the vector code settles and values it leaves
    // to the exact integer rule both occur, next to each other.
    {"neighbour values from -1 to dozens",
     [](TChaosModel& m) {
         std::mt19937 random(8);
         std::uniform_int_distribution<std::int32_t> low(0, 3), high(0, 80);
         for (auto& c : m.HitGrid)
             c = random() % 4 == 0 ? high(random) : low(random);
         SetMaxHitsFromGrid(m);
     },
     {2, 7, 10, 1000, 5000}},
    // Counts about the sizes of the painter's colour tables, with the maximum on either side of
    // the largest table.
    {"counts about the table sizes, maximum 16383",
     [](TChaosModel& m) {
         const std::vector<std::int32_t> counts = {0, 1, 4094, 4095, 4096, 4097, 16382, 16383};
         for (std::int32_t i = 0; i < CellCount; ++i)
             m.HitGrid[i] = counts[(i * 7 + i / 500) % counts.size()];
         SetMaxHitsFromGrid(m);
     },
     {1, 3}},
    {"counts about the table sizes, maximum 16384",
     [](TChaosModel& m) {
         const std::vector<std::int32_t> counts = {0, 1, 4095, 4096, 16383, 16384};
         for (std::int32_t i = 0; i < CellCount; ++i)
             m.HitGrid[i] = counts[(i * 5 + i / 500) % counts.size()];
         SetMaxHitsFromGrid(m);
     },
     {1, 3}},
    {"counts about the table sizes, maximum far above",
     [](TChaosModel& m) {
         std::mt19937 random(9);
         std::uniform_int_distribution<std::int32_t> small(0, 20000), large(0, 1400000);
         for (auto& c : m.HitGrid)
             c = random() % 50 == 0 ? large(random) : small(random);
         m.Cell(10, 10) = 1400000;
         SetMaxHitsFromGrid(m);
     },
     {1, 7}},
    {"negative and extreme cells against the invariants",
     [](TChaosModel& m) {
         std::mt19937 random(6);
         std::uniform_int_distribution<std::int32_t> counts(-3000, 3000);
         for (auto& c : m.HitGrid)
             c = counts(random);
         for (std::int32_t i = 0; i < CellCount; i += 997)
             m.HitGrid[i] = i % 2 ? 2147483647 : -2147483647 - 1;
         m.MaxHits = 1000;
     },
     {1, -7, 0, 1000, -2147483647 - 1}},
};

class PainterMatchesPerPixelRules : public testing::TestWithParam<GridCase> {};

TEST_P(PainterMatchesPerPixelRules, InEverySchemeAndThroughBothSurfaceKinds)
{
    const GridCase& grid = GetParam();
    auto model = FreshModel();
    grid.Fill(*model);
    for (std::int32_t multiplier : grid.Multipliers) {
        model->ColorMultiplier = multiplier;
        for (const ColorSchemeEntry& entry : ColorSchemes) {
            const std::string_view key = entry.Key;
            SCOPED_TRACE(testing::Message() << key << ", multiplier " << multiplier);
            const std::string scheme(key);
            auto expected = std::make_unique<ImageSink>();
            ReferencePaintGrid(*model, scheme, *expected);
            auto direct = std::make_unique<ImageSink>();
            PaintGrid(*model, scheme, *direct);
            auto viaSetPixel = std::make_unique<SetPixelOnlySink>();
            PaintGrid(*model, scheme, *viaSetPixel);

            std::int64_t wrong = 0;
            for (std::int32_t x = 0; x < PictureSize; ++x) {
                for (std::int32_t y = 0; y < PictureSize; ++y) {
                    const TColor want = expected->Pixel(x, y);
                    if ((direct->Pixel(x, y) != want || viaSetPixel->Image.Pixel(x, y) != want) && ++wrong <= 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << std::hex << want << ", image "
                                      << direct->Pixel(x, y) << ", SetPixel " << viaSetPixel->Image.Pixel(x, y);
                }
            }
            ASSERT_EQ(wrong, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, PainterMatchesPerPixelRules, testing::ValuesIn(Grids),
                         [](const testing::TestParamInfo<GridCase>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
