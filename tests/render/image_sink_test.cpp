// The in-memory picture surface: clipping, the pen's lines, the wipe of Refresh and the change
// notifications a window relies on to repaint.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "grid_painter.h"
#include "image_sink.h"

namespace {

using Point = std::pair<std::int32_t, std::int32_t>;
using Rect = std::tuple<int, int, int, int>;

// Every pixel of `sink` that is not the window colour.
std::set<Point> DrawnPixels(const ImageSink& sink)
{
    // Collects every pixel that differs from the window background, so a pixel set to that same
    // colour would not be counted.
    std::set<Point> drawn;
    for (std::int32_t x = 0; x < PictureSize; ++x)
        for (std::int32_t y = 0; y < PictureSize; ++y)
            if (sink.Pixel(x, y) != ColorWindowBackground)
                drawn.insert({x, y});
    return drawn;
}

// A new sink holds only the window background, RGB (160, 175, 184).
TEST(ImageSink, StartsInTheWindowColor)
{
    auto sink = std::make_unique<ImageSink>();
    EXPECT_TRUE(DrawnPixels(*sink).empty());
    EXPECT_EQ(sink->Pixel(0, 0), RgbColor(160, 175, 184));
}

// Writes outside 0 to 499 on either axis, the int32 extremes included, are ignored, while inside
// writes land in a row-major image.
TEST(ImageSink, SetPixelColorsOnlyPointsOnThePicture)
{
    auto sink = std::make_unique<ImageSink>();
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    for (Point p : std::vector<Point>{{-1, 0}, {0, -1}, {500, 0}, {0, 500}, {min, min}, {max, 3}, {3, max}})
        sink->SetPixel(p.first, p.second, ColorWhite);
    EXPECT_TRUE(DrawnPixels(*sink).empty());

    sink->SetPixel(0, 0, ColorWhite);
    sink->SetPixel(499, 0, RgbColor(1, 2, 3));
    sink->SetPixel(7, 499, ColorBlack);
    EXPECT_EQ(DrawnPixels(*sink), (std::set<Point>{{0, 0}, {499, 0}, {7, 499}}));
    EXPECT_EQ(sink->Pixel(499, 0), RgbColor(1, 2, 3));
    // Row-major image: pixel (x, y) at y * 500 + x.
    EXPECT_EQ(sink->Image()[499], RgbColor(1, 2, 3));
    EXPECT_EQ(sink->Image()[499 * 500 + 7], ColorBlack);
}

// LineTo draws from the pen to the target but leaves out the target itself, so a zero-length line
// draws nothing. Parts off the picture are clipped. For example, the steep run from (4, 4) to (3,
// 8) covers rows 4 to 7 and steps to column 3 at row 6.
TEST(ImageSink, LinesLeaveOutTheirEndPoint)
{
    struct LineCase {
        const char* What;
        Point From, To;
        std::set<Point> Black;
    };
    // From -far to far the span is 4000000000, beyond the int32 range, yet the whole of row 250
    // must come out.
    const std::int32_t far = 2000000000;
    const std::vector<LineCase> cases = {
        {"rightwards", {0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}}},
        {"upwards", {2, 5}, {2, 2}, {{2, 5}, {2, 4}, {2, 3}}},
        {"leftwards", {9, 9}, {6, 9}, {{9, 9}, {8, 9}, {7, 9}}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {"back diagonal", {10, 3}, {7, 6}, {{10, 3}, {9, 4}, {8, 5}}},
        {"shallow", {0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {"steep", {4, 4}, {3, 8}, {{4, 4}, {4, 5}, {3, 6}, {3, 7}}},
        {"one pixel long", {5, 5}, {6, 5}, {{5, 5}}},
        {"zero length", {5, 5}, {5, 5}, {}},
        {"entering from outside", {-3, 7}, {2, 7}, {{0, 7}, {1, 7}}},
        {"leaving the picture", {497, 1}, {520, 1}, {{497, 1}, {498, 1}, {499, 1}}},
        {"wholly outside", {-5, -5}, {-5, 600}, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto sink = std::make_unique<ImageSink>();
        sink->MoveTo(c.From.first, c.From.second);
        sink->LineTo(c.To.first, c.To.second);
        EXPECT_EQ(DrawnPixels(*sink), c.Black);
        for (const Point& p : c.Black)
            EXPECT_EQ(sink->Pixel(p.first, p.second), ColorBlack);
    }

    // A line between far-away points crosses the picture quickly and exactly.
    auto sink = std::make_unique<ImageSink>();
    sink->MoveTo(-far, 250);
    sink->LineTo(far, 250);
    std::set<Point> row;
    for (std::int32_t x = 0; x < PictureSize; ++x)
        row.insert({x, 250});
    EXPECT_EQ(DrawnPixels(*sink), row);
}

// Each LineTo starts where the last one ended. Shared corners are therefore drawn once, and only
// the final end point (3, 1) stays undrawn.
TEST(ImageSink, LinesContinueFromWhereThePenStopped)
{
    auto sink = std::make_unique<ImageSink>();
    sink->MoveTo(1, 1);
    sink->LineTo(1, 3);
    sink->LineTo(3, 3);
    sink->LineTo(3, 1);
    EXPECT_EQ(DrawnPixels(*sink), (std::set<Point>{{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}}));
}

// The frame's four strokes each leave out their end, but the next stroke starts there, and the
// last returns to (0, 0). Every border pixel is therefore black, and nothing else is drawn.
TEST(ImageSink, FrameBlackensTheWholeBorderAndNothingElse)
{
    auto sink = std::make_unique<ImageSink>();
    DrawFrame(*sink);
    std::set<Point> border;
    for (std::int32_t i = 0; i < PictureSize; ++i) {
        border.insert({i, 0});
        border.insert({i, 499});
        border.insert({0, i});
        border.insert({499, i});
    }
    EXPECT_EQ(DrawnPixels(*sink), border);
    for (const Point& p : border)
        ASSERT_EQ(sink->Pixel(p.first, p.second), ColorBlack);
}

// After Refresh the interior is back to the window colour and only the border is black.
TEST(ImageSink, RefreshWipesThePictureAndRedrawsTheFrame)
{
    auto sink = std::make_unique<ImageSink>();
    for (std::int32_t x = 0; x < PictureSize; ++x)
        for (std::int32_t y = 0; y < PictureSize; ++y)
            sink->SetPixel(x, y, ColorWhite);
    sink->Refresh();
    EXPECT_EQ(sink->Pixel(250, 250), ColorWindowBackground);
    EXPECT_EQ(sink->Pixel(1, 1), ColorWindowBackground);
    EXPECT_EQ(sink->Pixel(0, 250), ColorBlack);
    EXPECT_EQ(sink->Pixel(499, 499), ColorBlack);
    // A 500-pixel square border has 4 * 500 - 4 = 1996 = 4 * 499 pixels.
    EXPECT_EQ(DrawnPixels(*sink).size(), std::size_t(4 * 499));
}

// When a PaintHandler is set, Refresh clears the picture, then runs the handler. Only the
// handler's own pixel remains, and no frame is drawn.
TEST(ImageSink, RefreshRunsTheWindowsPaintHandlerOnTheClearedPicture)
{
    auto sink = std::make_unique<ImageSink>();
    sink->SetPixel(10, 10, ColorWhite);
    TColor seen = ColorWhite;
    sink->PaintHandler = [&] {
        seen = sink->Pixel(10, 10);
        sink->SetPixel(20, 20, ColorWhite);
    };
    sink->Refresh();
    EXPECT_EQ(seen, ColorWindowBackground);
    EXPECT_EQ(DrawnPixels(*sink), (std::set<Point>{{20, 20}}));
}

// Changed receives x, y, width and height. A SetPixel reports 1 by 1, and a line reports the box
// of the pixels it drew; the line from (10, 20) to (14, 18) omits column 14, giving width 4.
// Writes wholly off the picture report nothing.
TEST(ImageSink, ReportsTheRectangleOfEveryChange)
{
    auto sink = std::make_unique<ImageSink>();
    std::vector<Rect> changes;
    sink->Changed = [&](int x, int y, int w, int h) { changes.emplace_back(x, y, w, h); };

    sink->SetPixel(3, 4, ColorWhite);
    sink->SetPixel(-1, 4, ColorWhite);  // off the picture: nothing changed, nothing reported
    sink->MoveTo(10, 20);
    sink->LineTo(14, 18);
    sink->MoveTo(-9, -9);
    sink->LineTo(-9, -1);  // wholly outside
    // PixelsWritten reports the whole 500 by 500 picture as changed.
    sink->PixelsWritten();
    EXPECT_EQ(changes, (std::vector<Rect>{{3, 4, 1, 1}, {10, 18, 4, 3}, {0, 0, 500, 500}}));

    changes.clear();
    // Refresh may report several changes, but the last one covers the whole picture.
    sink->Refresh();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), Rect(0, 0, 500, 500));
}

}  // namespace
