/*
 * Tests of the chaos-game model outside any sweep: the values a fresh model holds, what
 * ResetChaosGame clears and what it keeps, and how PlaceVertex fills the vertex slots. Each test
 * builds its model with ModelAtLoad and the helpers in engine_test_support.h, changes it by
 * writing fields or placing vertices, then reads the fields back. Reset and placement are checked
 * together, since a reset sends the next placement back to slot 0 while leaving the old slot
 * contents in place.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine_test_support.h"

namespace {

using namespace engine_test;

TEST(SimulationState, StartsWithTheValuesAtLoad)
{
    // The unique_ptr stays in fresh so that the model outlives the reference read below.
    auto fresh = ModelAtLoad();
    const TChaosModel& model = *fresh;
    EXPECT_EQ(model.VertexCount, 0);
    EXPECT_EQ(model.WalkX, 250.0);
    EXPECT_EQ(model.WalkY, 250.0);
    EXPECT_EQ(model.MaxHits, 1.0);
    EXPECT_EQ(model.IterationCount, 0);
    EXPECT_EQ(model.DistanceFrom, 0.5);
    EXPECT_EQ(model.DistanceTo, 0.5);
    EXPECT_EQ(model.DistanceStep, 0.001);
    EXPECT_EQ(model.DistanceMultiplier, 0.0);
    EXPECT_EQ(model.ColorMultiplier, 1);
    EXPECT_EQ(model.ColorScheme, "");
    EXPECT_EQ(GridSum(model), 0);
}

TEST(Reset, ClearsPointStatisticsVertexListAndGridButKeepsSlotsAndSettings)
{
    auto model = ModelAtLoad();
    PlaceAll(*model, {{10, 20}, {30, 40}});
    // Cells at two opposite corners and one inside, so a reset that cleared only part of the grid
    // would leave a nonzero sum or largest cell.
    model->Cell(0, 0) = 5;
    model->Cell(499, 499) = 7;
    model->Cell(123, 321) = 1;
    model->WalkX = 3.5;
    model->WalkY = -1e9;
    model->MaxHits = 7.0;
    model->IterationCount = 1234567;
    // SetRange stores slider positions: 20 and 150 in hundredths give 0.2 and 1.5, and 42 in
    // thousandths gives 0.042. The expectations below divide the same way.
    SetRange(*model, 20, 150, 42);
    model->DistanceMultiplier = 1.3;
    model->ColorMultiplier = 7;
    model->ColorScheme = "Black to White";

    ResetChaosGame(*model);

    EXPECT_EQ(model->WalkX, 250.0);
    EXPECT_EQ(model->WalkY, 250.0);
    EXPECT_EQ(model->MaxHits, 1.0);
    EXPECT_EQ(model->IterationCount, 0);
    EXPECT_EQ(model->VertexCount, 0);
    EXPECT_EQ(GridSum(*model), 0);
    EXPECT_EQ(LargestCell(*model), 0);
    // Untouched by a reset.
    EXPECT_EQ(model->VertexX[0], 10);
    EXPECT_EQ(model->VertexY[0], 20);
    EXPECT_EQ(model->VertexX[1], 30);
    EXPECT_EQ(model->VertexY[1], 40);
    EXPECT_EQ(model->DistanceFrom, 20 / 100.0);
    EXPECT_EQ(model->DistanceTo, 150 / 100.0);
    EXPECT_EQ(model->DistanceStep, 42 / 1000.0);
    EXPECT_EQ(model->DistanceMultiplier, 1.3);
    EXPECT_EQ(model->ColorMultiplier, 7);
    EXPECT_EQ(model->ColorScheme, "Black to White");
}

TEST(VertexPlacement, FillsSlotsInOrderOfTheClicks)
{
    struct Case {
        const char* Name;
        std::vector<Vertex> Clicks;
        // The reset runs before the third click, so slot 1 keeps {30, 40} while the count drops
        // back to 1.
        bool ResetAfterFirstTwo;
        std::int32_t ExpectedCount;
        std::vector<Vertex> ExpectedSlots;
    };
    const std::vector<Case> cases = {
        {"one click", {{10, 20}}, false, 1, {{10, 20}}},
        {"same point twice fills two slots", {{7, 7}, {7, 7}}, false, 2, {{7, 7}, {7, 7}}},
        {"after a reset the next click overwrites slot 0", {{10, 20}, {30, 40}, {5, 5}}, true, 1, {{5, 5}, {30, 40}}},
        {"corners", {{0, 0}, {499, 499}, {0, 499}}, false, 3, {{0, 0}, {499, 499}, {0, 499}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto model = ModelAtLoad();
        for (std::size_t i = 0; i < c.Clicks.size(); ++i) {
            if (c.ResetAfterFirstTwo && i == 2)
                ResetChaosGame(*model);
            EXPECT_TRUE(PlaceVertex(*model, c.Clicks[i].X, c.Clicks[i].Y));
        }
        EXPECT_EQ(model->VertexCount, c.ExpectedCount);
        for (std::size_t k = 0; k < c.ExpectedSlots.size(); ++k) {
            EXPECT_EQ(model->VertexX[k], c.ExpectedSlots[k].X) << "slot " << k;
            EXPECT_EQ(model->VertexY[k], c.ExpectedSlots[k].Y) << "slot " << k;
        }
        // A placement changes nothing but the vertex list.
        EXPECT_EQ(model->WalkX, 250.0);
        EXPECT_EQ(model->IterationCount, 0);
        EXPECT_EQ(GridSum(*model), 0);
    }
}

TEST(VertexPlacement, AHundredAndFirstVertexIsIgnored)
{
    auto model = ModelAtLoad();
    // x = k and y = 2k give every slot a distinct vertex inside the picture, with y at most 198.
    for (std::int32_t k = 0; k < VertexSlots; ++k)
        ASSERT_TRUE(PlaceVertex(*model, k, 2 * k));
    // Whole copies of both slot arrays taken before the refused click, so a write to any slot
    // shows up.
    const auto slotsX = model->VertexX;
    const auto slotsY = model->VertexY;

    EXPECT_FALSE(PlaceVertex(*model, 499, 499));
    EXPECT_EQ(model->VertexCount, VertexSlots);
    EXPECT_EQ(model->VertexX, slotsX);
    EXPECT_EQ(model->VertexY, slotsY);

    // After a reset all slots are free again.
    ResetChaosGame(*model);
    EXPECT_TRUE(PlaceVertex(*model, 499, 499));
    EXPECT_EQ(model->VertexX[0], 499);
}

TEST(VertexPlacement, ACorruptVertexCountNeverWritesOutsideTheSlots)
{
    // The counts are below zero, one past a full list, and the largest int32. In each case
    // PlaceVertex must refuse and leave the count as it was.
    for (std::int32_t count : {-1, VertexSlots + 1, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(count);
        auto model = ModelAtLoad();
        model->VertexCount = count;
        EXPECT_FALSE(PlaceVertex(*model, 1, 1));
        EXPECT_EQ(model->VertexCount, count);
    }
}

}  // namespace
