// The schemes that colour each hit by its vertex, as the user sees them: the pixels of small grids
// with known credits, the palettes, the colour sums, and a real sweep of Sierpinski's triangle whose
// three corner copies each take their own vertex's colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "painter_test_support.h"
#include "random.h"
#include "sweep.h"
#include "vertex_color_sums.h"
#include "vertex_credits.h"
#include "vertex_palette.h"
#include "vertex_schemes.h"

namespace {

// Colours whose mixtures and dimmings can be worked out by hand.
VertexPalette PlainPalette()
{
    VertexPalette palette = DefaultVertexPalette();
    palette[0] = RgbColor(200, 0, 0);
    palette[1] = RgbColor(0, 100, 0);
    palette[2] = RgbColor(0, 0, 40);
    return palette;
}

struct Cell {
    std::int32_t X, Y;
    std::vector<std::int32_t> Credits;  // per vertex
    std::int32_t Count;                 // may exceed the credits' sum: hits from before credits were kept
};

struct Picture {
    std::unique_ptr<TChaosModel> Model = FreshModel();
    VertexCredits Credits;
};

Picture MakePicture(const std::vector<Cell>& cells, double maxHits, std::int32_t multiplier)
{
    Picture picture;
    picture.Credits.Reserve(3);
    for (const Cell& cell : cells) {
        picture.Model->Cell(cell.X, cell.Y) = cell.Count;
        for (std::size_t v = 0; v < cell.Credits.size(); ++v) {
            for (std::int32_t i = 0; i < cell.Credits[v]; ++i)
                picture.Credits.Add(static_cast<std::int32_t>(v), cell.X * PictureSize + cell.Y);
        }
    }
    picture.Model->MaxHits = maxHits;
    picture.Model->ColorMultiplier = multiplier;
    return picture;
}

struct PixelCase {
    const char* What;
    Cell Where;
    TColor Expected;
};

void ExpectPixels(const std::string& scheme, double maxHits, std::int32_t multiplier,
                  const std::vector<PixelCase>& cases)
{
    std::vector<Cell> cells;
    for (const PixelCase& c : cases)
        cells.push_back(c.Where);
    const Picture picture = MakePicture(cells, maxHits, multiplier);
    // Through the surface's own pixels and through SetPixel alike, and from the colour sums as a
    // movie's frame of one pass paints them.
    auto image = std::make_unique<ImageSink>();
    auto setPixelOnly = std::make_unique<SetPixelOnlySink>();
    auto fromSums = std::make_unique<ImageSink>();
    PaintVertexScheme(*picture.Model, picture.Credits, PlainPalette(), scheme, *image);
    PaintVertexScheme(*picture.Model, picture.Credits, PlainPalette(), scheme, *setPixelOnly);
    PaintVertexScheme(*picture.Model, ColorSums(picture.Credits, PlainPalette()), scheme, *fromSums);
    EXPECT_EQ(image->Image(), setPixelOnly->Image.Image());
    EXPECT_EQ(image->Image(), fromSums->Image());
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TColor pixel = image->Pixel(c.Where.X, c.Where.Y);
        EXPECT_EQ(RedOf(pixel), RedOf(c.Expected));
        EXPECT_EQ(GreenOf(pixel), GreenOf(c.Expected));
        EXPECT_EQ(BlueOf(pixel), BlueOf(c.Expected));
    }
    // Untouched cells are black, the frame is drawn over the picture.
    EXPECT_EQ(image->Pixel(300, 300), ColorBlack);
    EXPECT_EQ(image->Pixel(0, 0), ColorBlack);
}

TEST(VertexSchemes, ByVertexColoursEachPixelByTheMeanOfItsVertices)
{
    // MaxHits 15: a cell of 15 hits has brightness 1; one of 3 hits has ln 4 / ln 16 = 0.5 before
    // the gamma, 0.5^(1 / 2.2) = 0.72974 after it.
    ExpectPixels("By Vertex", 15.0, 1,
                 {
                     {"one vertex, at the maximum: its colour exactly", {10, 10, {15}, 15}, RgbColor(200, 0, 0)},
                     {"one vertex, dimmed: its hue", {10, 20, {0, 3}, 3}, RgbColor(0, 73, 0)},
                     {"three to one: the mean", {20, 10, {12, 0, 3}, 15}, RgbColor(160, 0, 8)},
                     {"an even mix, dimmed", {20, 20, {1, 1, 1}, 3}, RgbColor(49, 24, 10)},
                     {"no credits: grey", {30, 10, {}, 15}, RgbColor(128, 128, 128)},
                     {"no credits, dimmed: darker grey", {30, 20, {}, 3}, RgbColor(93, 93, 93)},
                     {"partly credited: the rest counts as grey", {40, 10, {5}, 15}, RgbColor(152, 85, 85)},
                     {"no hits: black", {40, 20, {}, 0}, ColorBlack},
                 });
}

TEST(VertexSchemes, ByVertexLinearScalesTheMeanByTheCountTimesTheMultiplier)
{
    ExpectPixels("By Vertex, Linear", 15.0, 2,
                 {
                     {"one vertex, 3 x 2 / 15 = 0.4", {10, 10, {3}, 3}, RgbColor(80, 0, 0)},
                     {"a mix, 6 x 2 / 15 = 0.8", {10, 20, {0, 3, 3}, 6}, RgbColor(0, 40, 16)},
                     {"at 8 hits the count times the multiplier passes the maximum: full",
                      {20, 10, {0, 8}, 8},
                      RgbColor(0, 100, 0)},
                     {"no credits: grey", {30, 10, {}, 15}, RgbColor(128, 128, 128)},
                     {"no hits: black", {40, 20, {}, 0}, ColorBlack},
                 });
}

TEST(VertexSchemes, AnUnknownNamePaintsOnlyTheFrame)
{
    const Picture picture = MakePicture({{10, 10, {1}, 1}}, 1.0, 1);
    auto image = std::make_unique<ImageSink>();
    PaintVertexScheme(*picture.Model, picture.Credits, PlainPalette(), "By Vertex, linear", *image);
    EXPECT_EQ(image->Pixel(10, 10), ColorWindowBackground);
    EXPECT_EQ(image->Pixel(0, 10), ColorBlack);
}

TEST(VertexSchemes, ColourSumsAreCreditsTimesChannels)
{
    const Picture picture = MakePicture({{3, 4, {2, 5, 7}, 20}, {499, 499, {0, 0, 1}, 1}}, 20.0, 1);
    const std::vector<ColorSum> sums = ColorSums(picture.Credits, PlainPalette());
    ASSERT_EQ(sums.size(), std::size_t(CellCount));
    EXPECT_EQ(sums[3 * PictureSize + 4], (ColorSum{400, 500, 280, 14}));
    EXPECT_EQ(sums[CellCount - 1], (ColorSum{0, 0, 40, 1}));
    EXPECT_EQ(CellColorSum(picture.Credits, PlainPalette(), 3 * PictureSize + 4), sums[3 * PictureSize + 4]);
    std::size_t nonzero = 0;
    for (const ColorSum& sum : sums)
        nonzero += sum.Credited != 0;
    EXPECT_EQ(nonzero, 2u);
    // A new colour for a vertex changes the sums of its past hits.
    VertexPalette recoloured = PlainPalette();
    recoloured[1] = RgbColor(1, 1, 1);
    EXPECT_EQ(CellColorSum(picture.Credits, recoloured, 3 * PictureSize + 4), (ColorSum{405, 5, 285, 14}));
}

TEST(VertexPalettes, DefaultIsOkabeItoWithWhiteThenDistinctHues)
{
    const VertexPalette palette = DefaultVertexPalette();
    const TColor okabeIto[] = {0xE69F00, 0x56B4E9, 0x009E73, 0xF0E442, 0x0072B2, 0xD55E00, 0xCC79A7, 0xFFFFFF};
    for (std::size_t slot = 0; slot < 8; ++slot) {
        const TColor rgb = okabeIto[slot];
        EXPECT_EQ(palette[slot], RgbColor(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)))
            << "slot " << slot;
    }
    for (const VertexPaletteEntry& entry : VertexPalettes) {
        SCOPED_TRACE(entry.Key);
        EXPECT_EQ(FindVertexPalette(entry.Key), &entry);
        const VertexPalette colors = entry.Make();
        // Every slot its own colour, none of them the background's black or the uncredited grey.
        const std::set<TColor> distinct(colors.begin(), colors.end());
        EXPECT_EQ(distinct.size(), colors.size());
        EXPECT_EQ(distinct.count(ColorBlack), 0u);
        EXPECT_EQ(distinct.count(UncreditedGray), 0u);
    }
    EXPECT_EQ(FindVertexPalette("Rainbow"), nullptr);
    // Pastel is rainbow washed out: the same hue order, every channel at least as light.
    const VertexPalette rainbow = RainbowPalette();
    const VertexPalette pastel = PastelPalette();
    for (std::size_t slot = 0; slot < rainbow.size(); ++slot) {
        EXPECT_GE(RedOf(pastel[slot]), RedOf(rainbow[slot]));
        EXPECT_GE(GreenOf(pastel[slot]), GreenOf(rainbow[slot]));
        EXPECT_GE(BlueOf(pastel[slot]), BlueOf(rainbow[slot]));
    }
    EXPECT_EQ(rainbow[0], RgbColor(255, 0, 0));
}

class QuietSweep final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
};

// Sierpinski's triangle at 0.50 is three half-size copies of itself, one at each vertex; each hit
// lands in the copy of the vertex jumped towards, so each copy shows that vertex's colour alone.
TEST(VertexSchemes, EachCornerOfSierpinskisTriangleShowsItsVertexsColour)
{
    auto model = FreshModel();
    PlaceVertex(*model, 0, 0);
    PlaceVertex(*model, 499, 0);
    PlaceVertex(*model, 250, 499);
    model->DistanceFrom = model->DistanceTo = 0.5;
    std::uint64_t state = RandomStateAtLoad;
    VertexCredits credits;
    QuietSweep listener;
    RunChaosGame(*model, state, listener, 2, credits);

    VertexPalette palette = DefaultVertexPalette();
    palette[0] = RgbColor(255, 0, 0);
    palette[1] = RgbColor(0, 255, 0);
    palette[2] = RgbColor(0, 0, 255);
    auto image = std::make_unique<ImageSink>();
    PaintVertexScheme(*model, credits, palette, "By Vertex", *image);
    std::int32_t lit = 0;
    std::int32_t pure[3] = {};
    std::int32_t misplaced = 0;
    for (std::int32_t x = 1; x < PictureSize - 1; ++x) {
        for (std::int32_t y = 1; y < PictureSize - 1; ++y) {
            const TColor pixel = image->Pixel(x, y);
            if (pixel == ColorBlack)
                continue;
            ++lit;
            const int channels[3] = {RedOf(pixel), GreenOf(pixel), BlueOf(pixel)};
            for (int v = 0; v < 3; ++v) {
                const bool alone = channels[v] > 0 && channels[(v + 1) % 3] == 0 && channels[(v + 2) % 3] == 0;
                if (!alone)
                    continue;
                ++pure[v];
                // The copy at the vertex lies nearer to it than to the other two, but for rounding
                // on the seams.
                auto distance = [x, y, &model](int k) {
                    return std::hypot(double(x - model->VertexX[k]), double(y - model->VertexY[k]));
                };
                misplaced += distance(v) > std::min(distance((v + 1) % 3), distance((v + 2) % 3)) + 3.0;
            }
        }
    }
    EXPECT_GT(lit, 10000);
    // Only cells on the seams between the copies mix; every copy has about a third of the rest.
    EXPECT_GT(pure[0] + pure[1] + pure[2], lit * 95 / 100);
    for (int v = 0; v < 3; ++v)
        EXPECT_GT(pure[v], lit / 4) << "vertex " << v;
    EXPECT_EQ(misplaced, 0);
}

}  // namespace
