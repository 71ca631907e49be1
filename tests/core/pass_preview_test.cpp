// The preview of a multiplier: the next Run's first pass painted alone, and nothing else changed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "explorer.h"
#include "image_sink.h"
#include "pass_preview.h"
#include "picture_painter.h"
#include "quiet_listener.h"
#include "slider_scales.h"

namespace {

using test_support::QuietListener;

void PlaceSquare(Explorer& core)
{
    for (auto [x, y] : {std::pair{20, 20}, {480, 20}, {480, 480}, {20, 480}})
        ASSERT_TRUE(core.Place(x, y));
}

// The states a preview starts from: right after placing (the pass begins with idle iterations),
// and after runs under a rule, with hits and credits in place.
std::unique_ptr<Explorer> StartUp()
{
    auto core = std::make_unique<Explorer>();
    PlaceSquare(*core);
    return core;
}

std::unique_ptr<Explorer> AfterRuns()
{
    auto core = StartUp();
    core->SetRule(VertexRule::NotSame);
    core->SetFromPosition(48);
    core->SetToPosition(52);
    core->SetStepPosition(10);
    QuietListener quiet;
    core->Run(quiet);
    return core;
}

// What the preview must show, made the long way: a copy of the state runs Run with From and To
// at the multiplier, and the hits and credits it added are painted on their own maximum.
std::unique_ptr<ImageSink> CopysPassPaintedAlone(const Explorer& core, std::int32_t position)
{
    Explorer copy(core.State());
    copy.SetFromPosition(position);
    copy.SetToPosition(position);
    QuietListener quiet;
    copy.Run(quiet);

    auto added = std::make_unique<TChaosModel>(copy.Model());
    std::int32_t largest = 1;
    for (std::int32_t cell = 0; cell < CellCount; ++cell) {
        added->HitGrid[cell] = copy.Model().HitGrid[cell] - core.Model().HitGrid[cell];
        largest = std::max(largest, added->HitGrid[cell]);
    }
    added->MaxHits = largest;
    VertexCredits addedCredits;
    addedCredits.Reserve(copy.Credits().Vertices());
    for (std::int32_t v = 0; v < copy.Credits().Vertices(); ++v)
        for (std::int32_t cell = 0; cell < CellCount; ++cell)
            for (std::uint32_t n = core.Credits().Credit(v, cell); n < copy.Credits().Credit(v, cell); ++n)
                addedCredits.Add(v, cell);

    auto picture = std::make_unique<ImageSink>();
    PaintPicture(*added, addedCredits, copy.Palette(), copy.Model().ColorScheme, *picture);
    return picture;
}

std::int32_t PixelsNotBlack(const ImageSink& picture)
{
    std::int32_t count = 0;
    for (TColor c : picture.Image())
        count += c != ColorBlack ? 1 : 0;
    return count;
}

TEST(PassPreview, ShowsTheNextRunsFirstPassPaintedOnItsOwnMaximum)
{
    struct Case {
        const char* Name;
        std::unique_ptr<Explorer> (*State)();
        std::string Scheme;
        std::int32_t Position;
    };
    const std::vector<Case> cases = {
        {"start-up, default scheme", StartUp, "Blue to Red", 50},
        {"after runs, default scheme", AfterRuns, "Blue to Red", 62},
        {"after runs, a log scheme", AfterRuns, "Log Black to White", 80},
        {"start-up, by vertex", StartUp, "By Vertex", 45},
        {"after runs, by vertex", AfterRuns, "By Vertex", 50},
        {"after runs, by vertex, linear", AfterRuns, "By Vertex, Linear", 1},
    };
    PassPreview preview;  // one for all, as the window keeps one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto core = c.State();
        core->SetScheme(c.Scheme);
        const auto expected = CopysPassPaintedAlone(*core, c.Position);
        ImageSink shown;
        ASSERT_TRUE(preview.Paint(*core, SliderSetting(DistanceFromSlider, c.Position), shown));
        EXPECT_EQ(shown.Image(), expected->Image());
        EXPECT_GT(PixelsNotBlack(shown), 100) << "a picture, not a blank";

        // Not the state's own picture, which holds the earlier passes too.
        ImageSink whole;
        core->PaintPicture(whole);
        if (core->Model().IterationCount > 0) {
            EXPECT_NE(shown.Image(), whole.Image());
        }
    }
}

TEST(PassPreview, LeavesTheStateSoThatARunGivesWhatItGivesWithout)
{
    const auto previewed = AfterRuns();
    const auto untouched = AfterRuns();
    PassPreview preview;
    ImageSink picture;
    for (const char* scheme : {"Blue to Red", "By Vertex", "Gray Neighbor Shadows"}) {
        previewed->SetScheme(scheme);
        for (std::int32_t position : {1, 50, 137, 200})
            ASSERT_TRUE(preview.Paint(*previewed, SliderSetting(DistanceFromSlider, position), picture));
    }
    previewed->SetScheme("Blue to Red");
    EXPECT_TRUE(previewed->State() == untouched->State());

    QuietListener quiet;
    previewed->SetFromPosition(30);
    untouched->SetFromPosition(30);
    previewed->Run(quiet);
    untouched->Run(quiet);
    EXPECT_TRUE(previewed->Model() == untouched->Model());
    EXPECT_EQ(previewed->Generator(), untouched->Generator());
    EXPECT_TRUE(previewed->Credits() == untouched->Credits());
}

TEST(PassPreview, RefusesAMultiplierOffTheSlidersRangeAndPaintsNothing)
{
    const auto core = StartUp();
    PassPreview preview;
    for (double multiplier : {0.0, 0.009, 2.01, -1.0, std::nan(""), 1e300}) {
        SCOPED_TRACE(multiplier);
        ImageSink picture;
        const auto before = picture.Image();
        EXPECT_FALSE(preview.Paint(*core, multiplier, picture));
        EXPECT_EQ(picture.Image(), before);
    }
    for (double multiplier : {0.01, 2.0}) {
        ImageSink picture;
        EXPECT_TRUE(preview.Paint(*core, multiplier, picture));
    }
}

}  // namespace
