// The poster painter against the picture's own painter: a 500 x 500 window of a poster, painted by
// PaintGrid as if it were a picture (with the poster's largest count as its maximum), must show
// inside its frame exactly the poster's pixels, in every scheme by count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chaos_model.h"
#include "color_ramps.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "picture_painter.h"
#include "poster_grid.h"
#include "poster_painter.h"
#include "sweep.h"
#include "vertex_credits.h"
#include "vertex_palette.h"
#include "vertex_schemes.h"

namespace {

class Quiet : public SweepListener {
public:
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
};

// A triangle's poster at K = 2 over a short range: counts from 0 into the hundreds.
const PosterGrid& TrianglePoster()
{
    static const std::unique_ptr<PosterGrid> poster = [] {
        auto model = std::make_unique<TChaosModel>();
        PlaceVertex(*model, 0, 0);
        PlaceVertex(*model, 499, 0);
        PlaceVertex(*model, 250, 499);
        model->DistanceFrom = 0.45;
        model->DistanceTo = 0.55;
        model->DistanceStep = 0.01;
        std::uint64_t generator = 7;
        Quiet quiet;
        VertexCredits credits;
        auto grid = std::make_unique<PosterGrid>(2);
        grid->KeepColorSums(PosterColorsOf(DefaultVertexPalette()));
        RunChaosGameAtQuality(*model, generator, quiet, 1, credits, grid.get());
        return grid;
    }();
    return *poster;
}

struct WindowCase {
    std::int32_t Left;
    std::int32_t Top;
    std::int32_t Multiplier;
};

TEST(PosterPainter, PaintsEachSchemeByCountAsThePictureDoesItsCells)
{
    const PosterGrid& poster = TrianglePoster();
    ASSERT_GT(poster.MaxHits(), 50.0);
    // Windows off the poster's edges, one of them where the triangle's corner fills it.
    const WindowCase windows[] = {{250, 250, 1}, {480, 10, 7}, {1, 1, 300}};
    auto model = std::make_unique<TChaosModel>();
    auto picture = std::make_unique<ImageSink>();
    std::vector<std::uint32_t> row(std::size_t(poster.Side()));
    for (const ColorSchemeEntry& scheme : ColorSchemes) {
        for (const WindowCase& w : windows) {
            SCOPED_TRACE(std::string(scheme.Key) + ", window at " + std::to_string(w.Left) + ", " +
                         std::to_string(w.Top) + ", multiplier " + std::to_string(w.Multiplier));
            ASSERT_EQ(PosterPainter::Refusal(std::string(scheme.Key)), "");
            for (std::int32_t x = 0; x < PictureSize; ++x)
                for (std::int32_t y = 0; y < PictureSize; ++y)
                    model->Cell(x, y) = poster.Cell(w.Left + x, w.Top + y);
            model->MaxHits = poster.MaxHits();
            model->ColorMultiplier = w.Multiplier;
            PaintGrid(*model, std::string(scheme.Key), *picture);
            PosterPainter painter(poster, std::string(scheme.Key), w.Multiplier);
            std::int64_t differ = 0;
            for (std::int32_t y = 1; y < PictureSize - 1; ++y) {
                painter.PaintRow(w.Top + y, row.data());
                for (std::int32_t x = 1; x < PictureSize - 1; ++x)
                    differ += row[std::size_t(w.Left + x)] != picture->Pixel(x, y) ? 1 : 0;
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// The schemes by vertex: each pixel of the poster is the picture's pixel of a cell holding the poster
// cell's count and colour sums, against the poster's largest count.
TEST(PosterPainter, PaintsTheSchemesByVertexAsThePictureDoesItsCells)
{
    const PosterGrid& poster = TrianglePoster();
    ASSERT_TRUE(poster.KeepsColorSums());
    const WindowCase windows[] = {{250, 250, 1}, {480, 10, 7}, {1, 1, 300}};
    auto model = std::make_unique<TChaosModel>();
    auto picture = std::make_unique<ImageSink>();
    std::vector<ColorSum> sums(static_cast<std::size_t>(CellCount));
    std::vector<std::uint32_t> row(std::size_t(poster.Side()));
    for (const VertexSchemeEntry& scheme : VertexSchemes) {
        for (const WindowCase& w : windows) {
            SCOPED_TRACE(std::string(scheme.Key) + ", window at " + std::to_string(w.Left) + ", " +
                         std::to_string(w.Top) + ", multiplier " + std::to_string(w.Multiplier));
            ASSERT_EQ(PosterPainter::Refusal(std::string(scheme.Key)), "");
            EXPECT_NE(PosterPainter::Refusal(std::string(scheme.Key), true), "");
            for (std::int32_t x = 0; x < PictureSize; ++x)
                for (std::int32_t y = 0; y < PictureSize; ++y) {
                    const std::int32_t count = poster.Cell(w.Left + x, w.Top + y);
                    const PosterColorSum& sum = poster.ColorSumAt(w.Left + x, w.Top + y);
                    model->Cell(x, y) = count;
                    sums[std::size_t(x * PictureSize + y)] = ColorSum{sum.R, sum.G, sum.B, std::uint64_t(count)};
                }
            model->MaxHits = poster.MaxHits();
            model->ColorMultiplier = w.Multiplier;
            PaintVertexScheme(*model, sums, std::string(scheme.Key), *picture);
            PosterPainter painter(poster, std::string(scheme.Key), w.Multiplier);
            std::int64_t differ = 0, colored = 0;
            for (std::int32_t y = 1; y < PictureSize - 1; ++y) {
                painter.PaintRow(w.Top + y, row.data());
                for (std::int32_t x = 1; x < PictureSize - 1; ++x) {
                    const TColor pixel = row[std::size_t(w.Left + x)];
                    differ += pixel != picture->Pixel(x, y) ? 1 : 0;
                    colored += RedOf(pixel) != GreenOf(pixel) || GreenOf(pixel) != BlueOf(pixel) ? 1 : 0;
                }
            }
            EXPECT_EQ(differ, 0);
            EXPECT_GT(colored, 0) << "no pixel has a vertex's colour";
        }
    }
}

// GrayColor's rule at 65,535 levels: the remainder of the value times 65535 over the range.
TEST(PosterPainter, TheSixteenBitGrayRampHasAllItsLevels)
{
    struct Case {
        std::int32_t Value, Range;
        std::uint16_t Level;
    } const cases[] = {
        {0, 10, 0},
        {5, 10, 32767},
        {9, 10, 58981},
        {10, 10, 0},
        {2599, 2600, 65509},
        {-1, 5, 52429},
        {3, 0, 0},
        {1385997, 1385998, 65534},
        {70000, 1000000, 4587},
        {-2147483647 - 1, 3, 21846},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrayLevel16(c.Value, c.Range), c.Level) << c.Value << " of " << c.Range;
}

// In 16 bits a gray scheme keeps the 8-bit picture's levels as its top byte (65535 = 257 x 255, so
// level / 257 is the 8-bit level) wherever the ramp's value is not negative; the other schemes
// have no more than 8 bits.
TEST(PosterPainter, PaintsTheGraySchemesInSixteenBitsWithTheEightBitLevelsInside)
{
    const PosterGrid& poster = TrianglePoster();
    std::vector<std::uint32_t> eight(std::size_t(poster.Side())), sixteen(eight.size());
    for (const ColorSchemeEntry& scheme : ColorSchemes) {
        const std::string key(scheme.Key);
        SCOPED_TRACE(key);
        const bool gray = key.find("Black") != std::string::npos || key == "Gray Neighbor Shadows";
        EXPECT_EQ(PosterPainter::Refusal(key, true).empty(), gray);
        if (!gray)
            continue;
        for (const std::int32_t multiplier : {1, 3}) {
            if (key == "Gray Neighbor Shadows" && multiplier != 1)
                continue;  // an isolated cell's value is -1
            PosterPainter painter8(poster, key, multiplier);
            PosterPainter painter16(poster, key, multiplier, true);
            std::int64_t differ = 0, levels = 0;
            for (std::int32_t y = 0; y < poster.Side(); ++y) {
                painter8.PaintRow(y, eight.data());
                painter16.PaintRow(y, sixteen.data());
                for (std::size_t x = 0; x < eight.size(); ++x) {
                    differ += RedOf(eight[x]) != sixteen[x] / 257 || eight[x] != RedOf(eight[x]) * 0x010101u;
                    levels += sixteen[x] % 257 != 0;
                }
            }
            EXPECT_EQ(differ, 0);
            // At period 1 every value of the neighbour scheme is level 0.
            if (key != "Gray Neighbor Shadows") {
                EXPECT_GT(levels, 0) << "no level between two 8-bit levels";
            }
        }
    }
}

TEST(PosterPainter, FramesThePosterInBlack)
{
    const PosterGrid& poster = TrianglePoster();
    PosterPainter painter(poster, "Black to White", 1000);
    std::vector<std::uint32_t> row(std::size_t(poster.Side()));
    for (std::int32_t y : {0, poster.Side() - 1}) {
        painter.PaintRow(y, row.data());
        EXPECT_EQ(std::count(row.begin(), row.end(), ColorBlack), poster.Side());
    }
    painter.PaintRow(poster.Side() / 2, row.data());
    EXPECT_EQ(row.front(), ColorBlack);
    EXPECT_EQ(row.back(), ColorBlack);
    EXPECT_NE(std::count(row.begin(), row.end(), ColorBlack), poster.Side());
}

TEST(PosterPainter, PaintsEveryColourItemAndNothingElse)
{
    for (std::int32_t item = 0; item < ColorItemCount; ++item)
        EXPECT_EQ(PosterPainter::Refusal(std::string(ColorItemScheme(item))), "") << ColorItemScheme(item);
    EXPECT_EQ(PosterPainter::Refusal("Plaid"), "there is no scheme \"Plaid\"");
}

}  // namespace
