// Vertices > Step Through: the walk one jump at a time over the picture, told and sounded, on a copy
// of the state, so that the picture, the model and the generator are exactly as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTest>

#include "main_window.h"
#include "main_window_fixture.h"
#include "step_through_overlay.h"

namespace {

class StepThroughTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ShowWindow();
        // The vertices of the worked example, placed by the left click's handler (QTest would take a
        // click at (0, 0) for one in the middle).
        for (auto [x, y] : {std::pair{0, 0}, {499, 0}, {250, 499}})
            form->PaintBox1MouseDown(form->PaintBox1, Qt::LeftButton, {}, x, y);
    }
    // The picture's own pixels, which the overlay must leave alone.
    std::vector<TColor> CanvasPixels() const
    {
        const auto& image = form->PaintBox1->Canvas().Image();
        return {image.begin(), image.end()};
    }
    static int ChangedAround(const QImage& a, const QImage& b, QPoint at, int reach)
    {
        int changed = 0;
        for (int y = std::max(0, at.y() - reach); y <= std::min(PictureSize - 1, at.y() + reach); ++y)
            for (int x = std::max(0, at.x() - reach); x <= std::min(PictureSize - 1, at.x() + reach); ++x)
                changed += a.pixel(x, y) != b.pixel(x, y);
        return changed;
    }
    // The note-ons sent since the recording was last cleared.
    std::vector<int> NotesOn() const
    {
        std::vector<int> notes;
        for (std::uint32_t packed : program_.Midi->Packed())
            if ((packed & 0xF0) == 0x90 && (packed >> 16 & 0x7F) > 0)
                notes.push_back(int(packed >> 8 & 0x7F));
        return notes;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    bool WaitUntilLeft()
    {
        return QTest::qWaitFor([this] { return window->StepThrough() == nullptr; });
    }
};

TEST_F(StepThroughTest, StepsByKeyboardAreDrawnOverThePictureToldAndSoundedThenEscLeavesAllAsItWas)
{
    const Exploration before = form->Core().State();
    const std::vector<TColor> picture = CanvasPixels();
    const QImage plain = OnScreen();

    // S on the picture, which has the keyboard after F6.
    form->ToggleKeyboardExploration();
    ASSERT_TRUE(form->PaintBox1->hasFocus());
    Key(Qt::Key_S);
    StepThroughOverlay* overlay = window->StepThrough();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->hasFocus());
    const QImage opened = OnScreen();
    program_.Midi->Clear();

    Key(Qt::Key_Right);
    EXPECT_EQ(form->LastAnnouncement(), "jump 1: toward vertex 2 at 499, 0; now 374.5, 125.0, pixel 374, 125");
    const QImage first = OnScreen();
    EXPECT_GE(ChangedAround(opened, first, {374, 125}, 4), 12) << "no dot at the new point";
    EXPECT_GE(ChangedAround(opened, first, {499, 0}, 10), 8) << "the chosen vertex is not ringed";
    EXPECT_EQ(NotesOn(), std::vector<int>{StepThroughOverlay::VertexNote(form->Core().Sound().Pitch, 1)});

    Key(Qt::Key_Space);
    const QImage second = OnScreen();
    EXPECT_GE(ChangedAround(first, second, {187, 62}, 4), 12) << "the dot did not move on";
    EXPECT_TRUE(form->LastAnnouncement().startsWith("jump 2: toward vertex 1 at 0, 0; now 187."))
        << form->LastAnnouncement().toStdString();
    Key(Qt::Key_Right);
    EXPECT_TRUE(form->LastAnnouncement().startsWith("jump 3: toward vertex 3 at 250, 499; now 218.6, 280.8, pixel "
                                                    "218, 280"))
        << form->LastAnnouncement().toStdString();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(overlay->Jumps(), 13);
    EXPECT_TRUE(form->LastAnnouncement().startsWith("jump 13: ")) << form->LastAnnouncement().toStdString();
    // Three vertices, three notes, each vertex always its own.
    const std::vector<int> notes = NotesOn();
    EXPECT_EQ(notes.size(), 4u) << "a note for each step taken by a key, the last of ten for Shift";
    EXPECT_NE(StepThroughOverlay::VertexNote(form->Core().Sound().Pitch, 0),
              StepThroughOverlay::VertexNote(form->Core().Sound().Pitch, 1));

    // Drawn over the picture, never into it; and the state is untouched.
    EXPECT_TRUE(CanvasPixels() == picture);
    EXPECT_TRUE(form->Core().State() == before);

    Key(Qt::Key_Escape);
    ASSERT_TRUE(WaitUntilLeft());
    EXPECT_TRUE(form->PaintBox1->hasFocus());
    EXPECT_TRUE(form->Core().State() == before);
    EXPECT_TRUE(CanvasPixels() == picture);
    form->ToggleKeyboardExploration();  // the keyboard cursor's marker goes too
    EXPECT_EQ(OnScreen(), plain);
}

TEST_F(StepThroughTest, PlayStepsAtItsPaceAndAClickPlacesNoVertexWhileTheOverlayIsUp)
{
    form->ButtonRunClick(form->ButtonRun);
    const Exploration before = form->Core().State();
    const std::vector<TColor> picture = CanvasPixels();

    window->StepThroughAction->trigger();
    StepThroughOverlay* overlay = window->StepThrough();
    ASSERT_NE(overlay, nullptr);
    overlay->SetPace(100);
    EXPECT_EQ(overlay->Pace(), StepThroughOverlay::MaxPace);
    overlay->SetPace(0);
    EXPECT_EQ(overlay->Pace(), StepThroughOverlay::MinPace);
    overlay->SetPace(StepThroughOverlay::MaxPace);

    Key(Qt::Key_P);
    ASSERT_TRUE(overlay->Playing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->Jumps() >= 10; }, 20'000));
    Key(Qt::Key_P);
    EXPECT_FALSE(overlay->Playing());
    const std::int64_t paused = overlay->Jumps();
    QTest::qWait(100);
    EXPECT_EQ(overlay->Jumps(), paused);
    // The steps go on from the state after the Run: the first is iteration 100,001's.
    EXPECT_EQ(overlay->Shown().front().Iteration + std::int64_t(overlay->Shown().size()) - 1,
              before.Model.IterationCount + paused);

    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(form->Core().Model().VertexCount, 3);

    EXPECT_TRUE(CanvasPixels() == picture);
    Key(Qt::Key_Escape);
    ASSERT_TRUE(WaitUntilLeft());
    EXPECT_TRUE(form->Core().State() == before);
    EXPECT_TRUE(CanvasPixels() == picture);
}

// A Run or a Reset while the overlay is up ends it: its walk was a copy of the state before.
TEST_F(StepThroughTest, ARunOrAResetEndsIt)
{
    const struct {
        const char* Name;
        std::function<void()> Press;
    } changes[] = {{"Run", [this] { form->ButtonRunClick(form->ButtonRun); }},
                   {"Reset", [this] { form->ButtonResetClick(form->ButtonReset); }}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        window->StepThroughAction->trigger();
        StepThroughOverlay* overlay = window->StepThrough();
        ASSERT_NE(overlay, nullptr);
        QTest::keyClick(overlay, Qt::Key_Right);
        ASSERT_EQ(overlay->Jumps(), 1);
        change.Press();
        ASSERT_TRUE(WaitUntilLeft());
        EXPECT_EQ(OnScreen(), AsImage(form->PaintBox1->Canvas())) << "the overlay is still on the screen";
    }
}

}  // namespace
