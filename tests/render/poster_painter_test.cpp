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
#include "grid_painter.h"
#include "image_sink.h"
#include "picture_painter.h"
#include "poster_grid.h"
#include "poster_painter.h"
#include "sweep.h"
#include "vertex_credits.h"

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
    std::vector<TColor> row(std::size_t(poster.Side()));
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

TEST(PosterPainter, FramesThePosterInBlack)
{
    const PosterGrid& poster = TrianglePoster();
    PosterPainter painter(poster, "Black to White", 1000);
    std::vector<TColor> row(std::size_t(poster.Side()));
    for (std::int32_t y : {0, poster.Side() - 1}) {
        painter.PaintRow(y, row.data());
        EXPECT_EQ(std::count(row.begin(), row.end(), ColorBlack), poster.Side());
    }
    painter.PaintRow(poster.Side() / 2, row.data());
    EXPECT_EQ(row.front(), ColorBlack);
    EXPECT_EQ(row.back(), ColorBlack);
    EXPECT_NE(std::count(row.begin(), row.end(), ColorBlack), poster.Side());
}

TEST(PosterPainter, RefusesTheSchemesByVertexOnly)
{
    for (std::int32_t item = 0; item < ColorItemCount; ++item) {
        const std::string key(ColorItemScheme(item));
        EXPECT_EQ(PosterPainter::Refusal(key).empty(), !IsVertexScheme(key)) << key;
    }
}

}  // namespace
