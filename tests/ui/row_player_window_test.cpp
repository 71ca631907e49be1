// Rows played by the window's clock, as the user meets them: the window keeps answering while a
// row plays, a flood of right presses plays no more rows than the bound, and the cursor line is
// on the screen while its row plays and gone once it has ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "grid_painter.h"
#include "main_window_fixture.h"
#include "row_player.h"
#include "window_fixture.h"

namespace {

// The help box's time from F1 to the screen, in milliseconds, or -1 when none showed; the box is
// closed once seen. The key is pressed `afterMs` from now by a user outside the program: it joins
// the event queue whatever the program is doing, as the window system's keys do. The box is
// looked for on every turn of the event loop.
double HelpBoxShownAfterMs(QWidget* window, int afterMs)
{
    std::atomic<std::int64_t> pressedAt{0};
    std::int64_t shownAt = 0;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shownAt = MicrosecondsNow();
        look.stop();
        box->button(QMessageBox::Ok)->click();
    });
    look.start();
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        pressedAt = MicrosecondsNow();
        QMetaObject::invokeMethod(
            window, [window] { QTest::keyClick(window, Qt::Key_F1); }, Qt::QueuedConnection);
    });
    const bool closed = QTest::qWaitFor([&] { return shownAt != 0 && !QApplication::activeModalWidget(); }, 10'000);
    user.join();
    return closed ? double(shownAt - pressedAt) / 1000 : -1;
}

TEST_F(MainWindowTest, F1OpensTheHelpBoxAtOnceWhileARowPlaysAtTheLongestDelay)
{
    ShowWindow();
    MakeSomething();
    // Without a row first: the box's own time, which a loaded machine stretches, is the measure's
    // base (the first box also loads what later ones find in place: fonts, the rich text).
    double withoutRowMs = 0;
    for (int press = 0; press < 3; ++press) {
        const double shownAfterMs = HelpBoxShownAfterMs(window.get(), 30);
        ASSERT_GE(shownAfterMs, 0) << "F1 showed no box";
        if (press > 0)
            withoutRowMs = std::max(withoutRowMs, shownAfterMs);
    }

    form->TrackBarMIDIDelay->SetPosition(500);
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(10, 250));
    ASSERT_EQ(form->PlaybackDepth(), 1);
    // F1 pressed at times spread over more than a column's wait, so that one press at least comes
    // near a column's note and the others between two columns.
    double slowestMs = 0;
    for (int press = 0; press < 6; ++press) {
        const double shownAfterMs = HelpBoxShownAfterMs(window.get(), 30 + 90 * press);
        ASSERT_GE(shownAfterMs, 0) << "F1 showed no box";
        slowestMs = std::max(slowestMs, shownAfterMs);
    }
    // A row holding the loop up would keep the box waiting for most of a column's 500 ms.
    EXPECT_LT(slowestMs, withoutRowMs + 100)
        << "the row held up the event loop (" << withoutRowMs << " ms without a row)";
    EXPECT_EQ(form->PlaybackDepth(), 1) << "the row stopped for the help box";
    form->StopPlaybacks();
}

class RowPlayerWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ShowWindow();
        for (auto [x, y] : {std::pair{20, 480}, {480, 480}, {250, 20}})
            QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(x, y));
        QTest::mouseClick(form->ButtonRun, Qt::LeftButton);
        form->TrackBarMIDIDelay->SetPosition(10);  // a row then takes 5 s
    }

    // The picture as the screen shows it.
    QImage Screen() const { return form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    static std::vector<int> WhiteColumns(const QImage& screen, int row)
    {
        std::vector<int> columns;
        for (int x = 0; x < PictureSize; ++x)
            if ((screen.pixel(x, row) & 0xFFFFFFu) == 0xFFFFFFu)
                columns.push_back(x);
        return columns;
    }
};

TEST_F(RowPlayerWindowTest, TenThousandQueuedRightPressesPlayNoMoreRowsThanTheBoundAndTheWindowAnswers)
{
    int deepest = 0;
    ImageSink& canvas = form->PaintBox1->Canvas();
    const auto shown = canvas.Changed;
    canvas.Changed = [&, inner = shown](int x, int y, int w, int h) {
        deepest = std::max(deepest, form->PlaybackDepth());
        inner(x, y, w, h);
    };
    for (int i = 0; i < 10'000; ++i) {
        const QPointF at(5, i % PictureSize);
        QCoreApplication::postEvent(form->PaintBox1,
                                    new QMouseEvent(QEvent::MouseButtonPress, at, form->PaintBox1->mapToGlobal(at),
                                                    Qt::RightButton, Qt::RightButton, Qt::NoModifier));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(deepest, RowPlayer::MaxRows);
    EXPECT_EQ(form->PlaybackDepth(), RowPlayer::MaxRows);

    // The window still answers: a left click places a vertex, and Quiet is heard.
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(form->Core().Model().VertexCount, 4);
    const std::size_t sent = midi->Packed().size();
    QTest::mouseClick(form->ButtonQuiet, Qt::LeftButton);
    EXPECT_GE(midi->Packed().size(), sent + 100);
    form->StopPlaybacks();
    EXPECT_EQ(form->PlaybackDepth(), 0);
    canvas.Changed = shown;
}

TEST_F(RowPlayerWindowTest, TheCursorLineIsOnTheScreenWhileItsRowPlaysAndGoneAfter)
{
    const int row = 222;
    ASSERT_TRUE(WhiteColumns(Screen(), row).empty()) << "a white pixel before the row played";
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(10, row));
    // A few columns in: the cursor has drawn from column 0 on, without a gap.
    std::vector<int> white;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            white = WhiteColumns(Screen(), row);
            return white.size() >= 5;
        },
        10'000));
    for (std::size_t i = 0; i < white.size(); ++i)
        EXPECT_EQ(white[i], int(i));
    EXPECT_TRUE(WhiteColumns(Screen(), row - 1).empty());
    EXPECT_TRUE(WhiteColumns(Screen(), row + 1).empty());

    ASSERT_TRUE(WaitForRowsToEnd());
    const QImage after = Screen();
    EXPECT_TRUE(WhiteColumns(after, row).empty()) << WhiteColumns(after, row).size() << " white pixels left";
    // The whole picture as the scheme of a row's end paints it, the cursor's row included.
    ImageSink expected;
    PaintGrid(form->Core().Model(), "Log Blue to Red", expected);
    int differing = 0;
    for (int y = 0; y < PictureSize; ++y)
        for (int x = 0; x < PictureSize; ++x) {
            const TColor color = expected.Pixel(x, y);
            differing +=
                (after.pixel(x, y) & 0xFFFFFFu) != (qRgb(RedOf(color), GreenOf(color), BlueOf(color)) & 0xFFFFFFu);
        }
    EXPECT_EQ(differing, 0);
}

}  // namespace
