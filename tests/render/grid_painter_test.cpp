// What the user sees after a paint: the colours of the eleven schemes, the frame, the order in
// which a surface is drawn on, and what an unknown scheme name does.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "color_schemes.h"
#include "grid_painter.h"
#include "painter_test_support.h"

namespace {

// Spreads one level over red, green and blue, the form grey-scheme pixels are compared in.
TColor Grey(std::uint8_t level)
{
    return RgbColor(level, level, level);
}

// Paints into a new ImageSink, so each call starts from the sink's window-coloured picture rather
// than a previous paint.
std::unique_ptr<ImageSink> Paint(const TChaosModel& model, const std::string& scheme)
{
    auto sink = std::make_unique<ImageSink>();
    PaintGrid(model, scheme, *sink);
    return sink;
}

// True for pixels strictly inside the one-pixel black frame, that is columns and rows 1 through
// 498.
bool InsideFrame(std::int32_t x, std::int32_t y)
{
    return x >= 1 && x <= 498 && y >= 1 && y <= 498;
}

// A grid with counts in every cell, the border included, up to `maxHits`.
std::unique_ptr<TChaosModel> RandomModel(std::int32_t maxHits, std::int32_t multiplier)
{
    auto model = FreshModel();
    // The fixed seed makes every run fill the grid with the same counts.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> counts(0, maxHits);
    for (auto& cell : model->HitGrid)
        cell = counts(random);
    // Puts the maximum into a real cell so that MaxHits is a count the grid actually holds.
    model->Cell(0, 0) = maxHits;
    model->MaxHits = maxHits;
    model->ColorMultiplier = multiplier;
    return model;
}

// A count to place in one cell and the colour expected for it under each scheme, in the order of
// the scheme list passed alongside.
struct CountCase {
    std::int32_t Count;
    std::vector<TColor> Colors;  // one per scheme of the table's columns
};

// Paints one column of cells holding the counts of `cases` and checks each scheme's colour.
void ExpectColumnColors(double maxHits, std::int32_t multiplier, const std::vector<std::string>& schemes,
                        const std::vector<CountCase>& cases)
{
    auto model = FreshModel();
    model->MaxHits = maxHits;
    model->ColorMultiplier = multiplier;
    // All cases sit in column 50, three rows apart (rows 10, 13, 16, ...), so no two case cells
    // are neighbours.
    for (std::size_t i = 0; i < cases.size(); ++i)
        model->Cell(50, 10 + 3 * std::int32_t(i)) = cases[i].Count;
    // Each scheme is painted into its own sink, and every case's pixel is then checked in it.
    for (std::size_t s = 0; s < schemes.size(); ++s) {
        auto sink = Paint(*model, schemes[s]);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << schemes[s] << ", count " << cases[i].Count << ", MaxHits " << maxHits
                                            << ", multiplier " << multiplier);
            EXPECT_EQ(sink->Pixel(50, 10 + 3 * std::int32_t(i)), cases[i].Colors[s]);
        }
    }
}

// The keys must match the scheme table exactly; the unknown-name test shows that near misses paint
// nothing.
const std::vector<std::string> LinearSchemes = {"Blue to Red", "Red to Blue", "Black to White", "White to Black"};
const std::vector<std::string> LogSchemes = {"Log Blue to Red", "Log Red to Blue", "Log Black to White",
                                             "Log White to Black"};

// With MaxHits 1000 and multiplier 1, "Blue to Red" and "Black to White" give HueColor and
// GrayColor of the count: 250 gives (0, 192, 255) and grey 63, as in the ramp table. Count 1000 is
// a whole range, so it is black in all four schemes.
TEST(GridPainter, LinearSchemesColorCountsAlongTheirRamps)
{
    ExpectColumnColors(1000, 1, LinearSchemes,
                       {
                           {0, {ColorBlack, ColorBlack, ColorBlack, ColorBlack}},
                           {10, {RgbColor(0, 0, 17), RgbColor(255, 238, 255), Grey(2), Grey(252)}},
                           {250, {RgbColor(0, 192, 255), RgbColor(255, 0, 64), Grey(63), Grey(191)}},
                           {500, {RgbColor(128, 255, 0), RgbColor(128, 255, 0), Grey(127), Grey(127)}},
                           {1000, {ColorBlack, ColorBlack, ColorBlack, ColorBlack}},
                       });
    // Doubling the multiplier scales the count before the ramp. Count 250 now looks like 500 did
    // at multiplier 1, and 500 becomes 1000, a whole range, and turns black.
    ExpectColumnColors(1000, 2, LinearSchemes,
                       {
                           {0, {ColorBlack, ColorBlack, ColorBlack, ColorBlack}},
                           {250, {RgbColor(128, 255, 0), RgbColor(128, 255, 0), Grey(127), Grey(127)}},
                           {500, {ColorBlack, ColorBlack, ColorBlack, ColorBlack}},
                       });
}

// Counts 0 and 1 are black in every log scheme, as is a count equal to MaxHits.
TEST(GridPainter, LogSchemesColorTheLogarithmOfTheCount)
{
    const TColor black = ColorBlack;
    ExpectColumnColors(1000, 1, LogSchemes,
                       {
                           {0, {black, black, black, black}},
                           {1, {black, black, black, black}},
                           {10, {RgbColor(0, 255, 170), RgbColor(255, 253, 255), Grey(85), Grey(254)}},
                           {500, {RgbColor(255, 76, 255), RgbColor(255, 76, 255), Grey(229), Grey(229)}},
                           {1000, {black, black, black, black}},
                       });
}

TEST(GridPainter, CountsBeyondThirtyTwoBitProductsWrapInTheLinearSchemes)
{
    // With m = 1000, h * m and (M - h) * m keep their low 32 bits, and so does the ramp's product
    // of remainder and ramp length once the range passes 1198373 (hue) or 8421505 (grey). For
    // h = 3000000: h * m wraps to -1294967296, hue position -31 (blue 225), grey level -126 (130);
    // (M - h) * m wraps to -1589934592, position -62 (blue 194); its grey product wraps positive
    // (176).
    ExpectColumnColors(10000000, 1000, LinearSchemes,
                       {
                           {3000000, {RgbColor(0, 0, 225), RgbColor(0, 0, 194), Grey(130), Grey(176)}},
                           {1234567, {RgbColor(0, 0, 216), RgbColor(0, 0, 126), Grey(116), Grey(140)}},
                           {9999999, {RgbColor(0, 0, 11), ColorBlack, Grey(1), ColorBlack}},
                           // M * m itself wraps (to 1410065408), so even an empty cell is not
                           // black in the "Red to Blue" direction here.
                           {0, {ColorBlack, RgbColor(0, 0, 11), ColorBlack, Grey(1)}},
                       });
}

// The neighbour schemes compare each count with the mean of its neighbours. Here a count of 2
// below a mean of 10 gives grey 102, while a count of 7 comes out black.
TEST(GridPainter, NeighbourShadowsCompareACountWithItsNeighboursMean)
{
    auto model = FreshModel();
    model->ColorMultiplier = 10;
    model->MaxHits = 10;
    // Neighbours summing to 70 (mean 10) around a count of 2 and, elsewhere, a count of 7.
    for (std::int32_t cx : {100, 200}) {
        // All eight offsets are listed, but only the first seven are filled, leaving the cell at
        // (+1, +1) empty. The sum is 70, and NeighbourMean(70) is 10, because the mean divides by
        // seven.
        const std::int32_t ring[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
        for (std::int32_t i = 0; i < 7; ++i)
            model->Cell(cx + ring[i][0], 100 + ring[i][1]) = 10;
    }
    model->Cell(100, 100) = 2;
    model->Cell(200, 100) = 7;
    model->Cell(300, 300) = 1;  // no neighbours at all: mean 0, value -1

    struct NeighbourCase {
        std::int32_t X, Y;
        TColor Grey, Hue;
    };
    // Expected grey and hue pixels for each probed cell, with the multiplier at 10.
    const std::vector<NeighbourCase> cases = {
        {100, 100, Grey(102), RgbColor(0, 255, 51)},
        {200, 100, ColorBlack, ColorBlack},
        {300, 300, Grey(231), RgbColor(0, 0, 77)},
        {400, 400, ColorBlack, ColorBlack},  // an empty cell
    };
    // The same grid is repainted with multiplier 1, which must turn every probed pixel black in
    // both schemes.
    for (std::int32_t multiplier : {10, 1}) {
        model->ColorMultiplier = multiplier;
        auto grey = Paint(*model, "Gray Neighbor Shadows");
        auto hue = Paint(*model, "Color Neighbor Shadows");
        for (const NeighbourCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "(" << c.X << ", " << c.Y << ") multiplier " << multiplier);
            EXPECT_EQ(grey->Pixel(c.X, c.Y), multiplier == 1 ? ColorBlack : c.Grey);
            EXPECT_EQ(hue->Pixel(c.X, c.Y), multiplier == 1 ? ColorBlack : c.Hue);
        }
    }
}

// With multiplier 1, both neighbour schemes must leave the whole interior black, whatever the
// counts.
TEST(GridPainter, NeighbourShadowsWithMultiplierOneAreBlackInsideTheFrame)
{
    auto model = RandomModel(5000, 1);
    for (const char* scheme : {"Gray Neighbor Shadows", "Color Neighbor Shadows"}) {
        SCOPED_TRACE(scheme);
        auto sink = Paint(*model, scheme);
        for (std::int32_t x = 1; x < 499; ++x)
            for (std::int32_t y = 1; y < 499; ++y)
                ASSERT_EQ(sink->Pixel(x, y), ColorBlack) << x << ", " << y;
    }
}

// Under Faux Shadows a pixel is black when the cell above-left holds more than its own cell. It is
// white otherwise, including for equal counts and for two empty cells.
TEST(GridPainter, FauxShadowsDarkenPixelsBelowRightOfAFullerCell)
{
    struct ShadowCase {
        std::int32_t UpperLeft, Own;
        TColor Color;
    };
    const std::vector<ShadowCase> cases = {
        {5, 3, ColorBlack}, {1, 0, ColorBlack}, {3, 5, ColorWhite}, {4, 4, ColorWhite}, {0, 0, ColorWhite},
    };
    auto model = FreshModel();
    model->MaxHits = 5;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Cases are 20 columns apart on row 100, each with its own upper-left cell at (x - 1, 99),
        // so they do not interfere.
        const std::int32_t x = 20 + 20 * std::int32_t(i);
        model->Cell(x - 1, 99) = cases[i].UpperLeft;
        model->Cell(x, 100) = cases[i].Own;
    }
    auto sink = Paint(*model, "Faux Shadows");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].UpperLeft << " above left of " << cases[i].Own);
        EXPECT_EQ(sink->Pixel(20 + 20 * std::int32_t(i), 100), cases[i].Color);
    }
}

// Every scheme in the table is tried with two multipliers on an all-zero grid. The border stays
// black in each, and only Faux Shadows fills the interior with something other than black.
TEST(GridPainter, EmptyGridIsBlackInsideTheFrameExceptFauxShadowsWhite)
{
    auto model = FreshModel();  // as after start-up or a reset: every cell 0, MaxHits 1
    for (std::int32_t multiplier : {1, 7}) {
        model->ColorMultiplier = multiplier;
        for (const ColorSchemeEntry& entry : ColorSchemes) {
            const std::string_view key = entry.Key;
            SCOPED_TRACE(testing::Message() << key << ", multiplier " << multiplier);
            auto sink = Paint(*model, std::string(key));
            // Under the Faux Shadows rule, equal counts, here both 0, give white.
            const TColor inside = key == "Faux Shadows" ? ColorWhite : ColorBlack;
            for (std::int32_t x = 0; x < PictureSize; ++x)
                for (std::int32_t y = 0; y < PictureSize; ++y)
                    ASSERT_EQ(sink->Pixel(x, y), InsideFrame(x, y) ? inside : ColorBlack) << x << ", " << y;
        }
    }
}

// Whatever the counts, every scheme's paint must end with rows and columns 0 and 499 entirely
// black.
TEST(GridPainter, EveryPaintLeavesTheWholeBorderBlack)
{
    auto model = RandomModel(3000, 7);
    for (const ColorSchemeEntry& entry : ColorSchemes) {
        const std::string_view key = entry.Key;
        SCOPED_TRACE(key);
        auto sink = Paint(*model, std::string(key));
        for (std::int32_t i = 0; i < PictureSize; ++i) {
            ASSERT_EQ(sink->Pixel(i, 0), ColorBlack) << i;
            ASSERT_EQ(sink->Pixel(i, 499), ColorBlack) << i;
            ASSERT_EQ(sink->Pixel(0, i), ColorBlack) << i;
            ASSERT_EQ(sink->Pixel(499, i), ColorBlack) << i;
        }
    }
}

// The frame strokes after the pixels: down the left edge, along the bottom, up the right, back
// along the top.
const std::vector<RecordingSink::Call> FrameCalls = {
    {RecordingSink::CallKind::MoveTo, 0, 0, 0},     {RecordingSink::CallKind::LineTo, 0, 499, 0},
    {RecordingSink::CallKind::LineTo, 499, 499, 0}, {RecordingSink::CallKind::LineTo, 499, 0, 0},
    {RecordingSink::CallKind::LineTo, 0, 0, 0},
};

// A RecordingSink captures the draw calls. "Blue to Red" must issue one SetPixel per cell, with x
// in the outer loop and y in the inner one, followed by exactly the five frame strokes.
TEST(GridPainter, SurfaceIsDrawnColumnByColumnThenFramed)
{
    auto model = RandomModel(1000, 1);
    auto direct = Paint(*model, "Blue to Red");
    RecordingSink recorder;
    PaintGrid(*model, "Blue to Red", recorder);

    // One SetPixel per cell plus the frame's MoveTo and four LineTo calls.
    ASSERT_EQ(recorder.Calls.size(), std::size_t(CellCount) + FrameCalls.size());
    std::size_t i = 0;
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        for (std::int32_t y = 0; y < PictureSize; ++y, ++i) {
            const RecordingSink::Call& call = recorder.Calls[i];
            ASSERT_EQ(call.Kind, RecordingSink::CallKind::SetPixel) << i;
            ASSERT_EQ(call.X, x) << i;
            ASSERT_EQ(call.Y, y) << i;
            // The colour the fast path put into the image, before the frame covered the border.
            if (InsideFrame(x, y)) {
                ASSERT_EQ(call.Color, direct->Pixel(x, y)) << x << ", " << y;
            }
        }
    }
    // Everything after the cell writes must be the frame, in FrameCalls' order.
    EXPECT_EQ(std::vector(recorder.Calls.begin() + CellCount, recorder.Calls.end()), FrameCalls);
}

// Faux Shadows, which reads the cell above-left, paints columns and rows 1 to 499. The neighbour
// schemes, which read all eight surrounding cells, keep to 1 through 498.
TEST(GridPainter, ShadowSchemesLeaveTheirEdgePixelsUntouched)
{
    struct AreaCase {
        const char* Scheme;
        std::int32_t First, Last;  // painted columns and rows
    };
    const std::vector<AreaCase> cases = {
        {"Faux Shadows", 1, 499}, {"Gray Neighbor Shadows", 1, 498}, {"Color Neighbor Shadows", 1, 498}};
    auto model = RandomModel(100, 3);
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.Scheme);
        RecordingSink recorder;
        PaintGrid(*model, c.Scheme, recorder);
        const std::int32_t side = c.Last - c.First + 1;
        // A side-by-side square of SetPixel calls, then the frame.
        ASSERT_EQ(recorder.Calls.size(), std::size_t(side) * side + FrameCalls.size());
        std::size_t i = 0;
        for (std::int32_t x = c.First; x <= c.Last; ++x)
            for (std::int32_t y = c.First; y <= c.Last; ++y, ++i)
                ASSERT_EQ(recorder.Calls[i],
                          (RecordingSink::Call{RecordingSink::CallKind::SetPixel, x, y, recorder.Calls[i].Color}));
    }
}

// Scheme lookup is exact. Changes of case, spacing or spelling, the empty string and a trailing
// NUL each paint no cells, only the frame.
TEST(GridPainter, UnknownSchemeNamesPaintNothingButTheFrame)
{
    auto model = RandomModel(1000, 3);
    // The length-12 constructor keeps the embedded NUL, so the name differs from "Blue to Red"
    // only when compared at full length.
    const std::vector<std::string> names = {"blue to red",
                                            "Blue to Red ",
                                            " Blue to Red",
                                            "BLUE TO RED",
                                            "Blue  to Red",
                                            "",
                                            "Log Blue To Red",
                                            "Grey Neighbor Shadows",
                                            "Gray Neighbour Shadows",
                                            std::string("Blue to Red\0", 12)};
    for (const std::string& name : names) {
        SCOPED_TRACE("\"" + name + "\"");
        RecordingSink recorder;
        PaintGrid(*model, name, recorder);
        EXPECT_EQ(recorder.Calls, FrameCalls);

        // On a surface that already shows a picture, that picture stays.
        auto sink = Paint(*model, "Faux Shadows");
        const auto before = sink->Image();
        PaintGrid(*model, name, *sink);
        EXPECT_EQ(sink->Image(), before);
    }
}

}  // namespace
