// View > Live Preview on the window: moving From shows, on the screen, the pass its multiplier
// would add; the picture comes back when the drag ends or a second after a key, and the
// exploration is as it was.

#include <gtest/gtest.h>

#include <QImage>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "image_sink.h"
#include "main_window_fixture.h"
#include "pass_preview.h"

namespace {

// Each test starts with the window shown, a triangle placed, From at 48 and To at 52, and one
// sweep run.
class LivePreviewTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ShowWindow();
        for (auto [x, y] : {std::pair{20, 480}, {480, 480}, {250, 20}})
            QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(x, y));
        form->TrackBarFrom->SetPosition(48);
        form->TrackBarTo->SetPosition(52);
        form->ButtonRunClick(form->ButtonRun);
    }

    // Asks the slider's own style where the handle is drawn for its current value, so the drag
    // starts on the handle whatever the style.
    QPoint FromHandle() const
    {
        QStyleOptionSlider option;
        option.initFrom(form->TrackBarFrom);
        option.orientation = Qt::Horizontal;
        option.minimum = form->TrackBarFrom->minimum();
        option.maximum = form->TrackBarFrom->maximum();
        option.sliderPosition = form->TrackBarFrom->value();
        option.sliderValue = form->TrackBarFrom->value();
        option.tickPosition = form->TrackBarFrom->tickPosition();
        return form->TrackBarFrom->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, form->TrackBarFrom)
            .center();
    }

    // What the preview of From, as it stands now, must look like.
    QImage ExpectedPreview() const
    {
        // Paints the preview for the model's current DistanceFrom into a sink. EXPECT is used
        // because ASSERT cannot be used in a function that returns a value.
        ImageSink sink;
        PassPreview preview;
        EXPECT_TRUE(preview.Paint(form->Core(), form->Core().Model().DistanceFrom, sink));
        return AsImage(sink);
    }
};

TEST_F(LivePreviewTest, ADragOfFromShowsThePreviewOnTheScreenAndThePictureAfterTheRelease)
{
    window->LivePreviewAction->trigger();
    ASSERT_TRUE(form->LivePreview());
    const Exploration before = form->CurrentExploration();
    const QImage picture = PaintedPicture();
    ASSERT_EQ(OnScreen(), picture);

    const QPoint handle = FromHandle();
    QTest::mousePress(form->TrackBarFrom, Qt::LeftButton, {}, handle);
    // Eight moves of 5 px drag the handle 40 px to the right without releasing it.
    for (int dx = 5; dx <= 40; dx += 5)
        QTest::mouseMove(form->TrackBarFrom, handle + QPoint(dx, 0));
    ASSERT_NE(form->Core().Model().DistanceFrom, before.Model.DistanceFrom) << "the drag moved nothing";
    // The preview can appear some time after the value moves; this waits up to ten seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->PaintBox1->PreviewShown(); }, 10'000));
    EXPECT_EQ(OnScreen(), ExpectedPreview());
    EXPECT_NE(OnScreen(), picture);

    QTest::mouseRelease(form->TrackBarFrom, Qt::LeftButton, {}, handle + QPoint(40, 0));
    // The release brings the picture back at once, with no wait.
    EXPECT_FALSE(form->PaintBox1->PreviewShown());
    EXPECT_EQ(OnScreen(), picture);
    // Nothing but From has changed.
    Exploration after = form->CurrentExploration();
    // Copying the old From back makes the comparison check every other field of the exploration.
    after.Model.DistanceFrom = before.Model.DistanceFrom;
    EXPECT_TRUE(after == before);
}

TEST_F(LivePreviewTest, AKeyShowsThePreviewForASecondAndAnythingDoneEndsIt)
{
    window->LivePreviewAction->trigger();
    const QImage picture = PaintedPicture();
    form->TrackBarFrom->setFocus();
    QTest::keyClick(form->TrackBarFrom, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->PaintBox1->PreviewShown(); }, 10'000));
    EXPECT_EQ(OnScreen(), ExpectedPreview());
    // A key's preview ends by itself about a second later; twenty seconds is only the upper bound
    // of the wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->PaintBox1->PreviewShown(); }, 20'000));
    EXPECT_EQ(OnScreen(), picture);

    // A Run during a preview shows the picture it makes, at once.
    QTest::keyClick(form->TrackBarFrom, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->PaintBox1->PreviewShown(); }, 10'000));
    // Run ends a shown preview at once, and the screen shows the picture the run made.
    form->ButtonRunClick(form->ButtonRun);
    EXPECT_FALSE(form->PaintBox1->PreviewShown());
    EXPECT_EQ(OnScreen(), PaintedPicture());
}

TEST_F(LivePreviewTest, OffAtFirstStartNoPreviewAndTheChoiceIsRemembered)
{
    EXPECT_FALSE(window->LivePreviewAction->isChecked());
    form->TrackBarFrom->setFocus();
    QTest::keyClick(form->TrackBarFrom, Qt::Key_Right);
    // Fifty milliseconds gives a preview time to appear, were one started.
    QTest::qWait(50);
    EXPECT_FALSE(form->PaintBox1->PreviewShown());

    window->LivePreviewAction->trigger();
    // StartNewSession keeps the settings, so the new window takes the remembered choice from them.
    StartNewSession();
    EXPECT_TRUE(window->LivePreviewAction->isChecked());
    EXPECT_TRUE(form->LivePreview());
}

}  // namespace
