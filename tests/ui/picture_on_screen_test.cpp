// What the picture shows on the screen, not what the image in memory holds: small updates (a
// vertex mark, one column of the scan line) must reach the screen like whole repaints do.

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTest>

#include "grid_painter.h"
#include "window_fixture.h"

namespace {

// The colour that the widget paints at picture pixel (x, y) when asked to repaint only `area`,
// which is how the window system asks after a small update.
QRgb ShownPixel(TPaintBox& box, QRect area, QPoint pixel)
{
    QImage shown = box.grab(area).toImage();
    return shown.pixel(pixel - area.topLeft()) | 0xFF000000u;
}

QRgb Rgb(TColor color)
{
    return qRgb(RedOf(color), GreenOf(color), BlueOf(color));
}

TEST_F(WindowTest, TheScreenShowsEveryPixelOfAnUpdateWhateverItsSize)
{
    // A vertex mark and a column of the scan line are 1 x 1 updates; lines and frames are wider.
    struct Case {
        const char* What;
        QRect Update;
        QPoint Pixel;
        TColor Color;
    } cases[] = {
        {"a vertex mark, 1 x 1", QRect(120, 340, 1, 1), QPoint(120, 340), ColorBlack},
        {"one scan column, 1 x 1", QRect(7, 250, 1, 1), QPoint(7, 250), ColorWhite},
        {"two pixels side by side, 2 x 1", QRect(300, 20, 2, 1), QPoint(301, 20), ColorWhite},
        {"a pixel in the picture's corner, 1 x 1", QRect(499, 499, 1, 1), QPoint(499, 499), ColorWhite},
        {"the whole picture", QRect(0, 0, PictureSize, PictureSize), QPoint(250, 250), ColorBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ImageSink& canvas = form->PaintBox1->Canvas();
        canvas.SetPixel(c.Pixel.x(), c.Pixel.y(), c.Color);
        EXPECT_EQ(ShownPixel(*form->PaintBox1, c.Update, c.Pixel), Rgb(c.Color));
    }
}

TEST_F(WindowTest, AVertexMarkAndTheScanLineAreOnTheScreen)
{
    ShowWindow();
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(123, 45));
    EXPECT_EQ(ShownPixel(*form->PaintBox1, QRect(123, 45, 1, 1), QPoint(123, 45)), Rgb(ColorBlack));

    // A playback's white line, grabbed column by column while it grows.
    form->TrackBarMIDIDelay->SetPosition(10);
    int columnsSeen = 0;
    bool stopped = false;
    std::function<void()> look = [&] {
        if (stopped)
            return;
        for (int x = 0; x < PictureSize; ++x)
            if (ShownPixel(*form->PaintBox1, QRect(x, 222, 1, 1), QPoint(x, 222)) == Rgb(ColorWhite))
                columnsSeen = std::max(columnsSeen, x + 1);
        if (columnsSeen < 30)
            QTimer::singleShot(50, look);
        else
            stopped = true;
    };
    QTimer::singleShot(50, look);
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(10, 222));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopped || form->PlaybackDepth() == 0; }, 60'000));
    EXPECT_GE(columnsSeen, 30);
}

}  // namespace
