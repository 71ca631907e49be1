// The picture explored from the keyboard (F6, the cursor keys, Space, Enter, Esc) does what the
// mouse does at the same pixel, and a screen reader is told what lies under the cursor; the
// cursor's marker is drawn over the picture and never into it.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "hit_notes.h"
#include "number_text.h"
#include "window_fixture.h"

namespace {

// Each test starts with the window shown, a triangle placed by three clicks near the picture's
// corners and one sweep run, so the picture holds hits as well as vertex marks.
class KeyboardTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ShowWindow();
        for (auto [x, y] : {std::pair{20, 480}, {480, 480}, {250, 20}})
            QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(x, y));
        form->ButtonRunClick(form->ButtonRun);
    }

    // Sends the key to whichever widget has the focus, as a real key press would, so after F6 the
    // next key reaches the picture without the test naming it.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    QPoint Cursor() const { return form->PaintBox1->KeyboardCursor(); }
};

TEST_F(KeyboardTest, F6MovesTheFocusIntoThePictureAndBackWhichStaysOutOfTheTabChain)
{
    form->TrackBarStep->setFocus();
    // F6 jumps from the focused control into the picture, and F6 again returns to that same
    // control.
    Key(Qt::Key_F6);
    EXPECT_TRUE(form->PaintBox1->hasFocus());
    Key(Qt::Key_F6);
    EXPECT_TRUE(form->TrackBarStep->hasFocus());
    // Tab goes round every control and never into the picture.
    for (int i = 0; i < 60; ++i) {
        Key(Qt::Key_Tab);
        // The picture must not take the focus at any of the sixty presses; a failure reports after
        // how many presses it happened.
        ASSERT_FALSE(form->PaintBox1->hasFocus()) << "after " << i + 1 << " tabs";
    }
}

TEST_F(KeyboardTest, TheCursorKeysMoveTheCursorAndEachMoveDoesWhatAMouseMoveThereDoes)
{
    form->ButtonRun->setFocus();
    Key(Qt::Key_F6);
    // Entering the picture puts the cursor at its centre, (250, 250), whatever pixel the mouse
    // last touched.
    ASSERT_EQ(Cursor(), QPoint(250, 250));
    // Plain arrows move one pixel, Shift+arrows ten, PageDown and PageUp ten rows, End and Home
    // jump to column 499 and column 0. Traced from (250, 250): Right gives (251, 250), Down (251,
    // 251), Shift+Left (241, 251), Shift+Up (241, 241). The cursor is clamped at the edges, so
    // Shift+Right at 499 and Left at 0 leave it where it is.
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QPoint Expected;
    } moves[] = {
        {Qt::Key_Right, {}, {251, 250}},
        {Qt::Key_Down, {}, {251, 251}},
        {Qt::Key_Left, Qt::ShiftModifier, {241, 251}},
        {Qt::Key_Up, Qt::ShiftModifier, {241, 241}},
        {Qt::Key_PageDown, {}, {241, 251}},
        {Qt::Key_PageUp, {}, {241, 241}},
        {Qt::Key_End, {}, {499, 241}},
        {Qt::Key_Right, Qt::ShiftModifier, {499, 241}},
        {Qt::Key_Home, {}, {0, 241}},
        {Qt::Key_Left, {}, {0, 241}},
    };
    for (const auto& move : moves) {
        Key(move.Key, move.Modifiers);
        ASSERT_EQ(Cursor(), move.Expected);
    }
    // Onto a pixel the sweep hit: the probe box shows its count, as for the mouse.
    QPoint hit;
    // The cursor now stands in column 0 of row 241, so this searches that row for the first pixel
    // with more than one hit.
    for (int x = 0; x < PictureSize && hit.isNull(); ++x)
        if (HitsAt(form->Core().Model(), x, 241) > 1)
            hit = QPoint(x, 241);
    ASSERT_FALSE(hit.isNull());
    // From column 0, one Right per column lands the cursor exactly on the pixel found.
    for (int x = 0; x < hit.x(); ++x)
        Key(Qt::Key_Right);
    ASSERT_EQ(Cursor(), hit);
    const QString byKeyboard = form->EditProbe->Text();
    EXPECT_EQ(byKeyboard, NumberText(HitsAt(form->Core().Model(), hit.x(), hit.y())));
    // Moving the mouse away and back makes the mouse write the probe box afresh, so an equal text
    // shows that keyboard and mouse give the same count.
    QTest::mouseMove(form->PaintBox1, QPoint(10, 10));
    QTest::mouseMove(form->PaintBox1, hit);
    EXPECT_EQ(form->EditProbe->Text(), byKeyboard);

    // What a screen reader reads as the picture's value.
    const QString readOut =
        QStringLiteral("x %1, y %2: %3 hits, note %4")
            .arg(hit.x())
            .arg(hit.y())
            .arg(byKeyboard)
            .arg(NoteForHits(HitsAt(form->Core().Model(), hit.x(), hit.y()), form->Core().Model().MaxHits));
    // The read-out names the pixel, its count and the note that count sounds against the sweep's
    // maximum; the picture's accessible name carries it for a screen reader.
    EXPECT_EQ(form->CursorReadOut(), readOut);
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(form->PaintBox1);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->text(QAccessible::Name).contains(readOut));
}

TEST_F(KeyboardTest, TheProbesNoteEndsWhenTheCursorLeavesThePictureWithF6OrEsc)
{
    // The second probe choice makes the probe sound notes, so each cursor move can send MIDI.
    form->RadioGroupProbe->Button(1)->click();
    for (const Qt::Key leave : {Qt::Key_F6, Qt::Key_Escape}) {
        SCOPED_TRACE(leave == Qt::Key_F6 ? "F6" : "Esc");
        form->ButtonRun->setFocus();
        Key(Qt::Key_F6);
        ASSERT_TRUE(form->PaintBox1->hasFocus());
        // Onto the next pixel that sounds a note other than the last one.
        const std::int32_t before = form->Core().Voice().CurrentNote;
        do
            Key(Qt::Key_Right);
        // Stops on the first hit pixel whose note differs from the one sounding before, or at the
        // last column so the loop cannot leave the picture.
        while (Cursor().x() < PictureSize - 1 && (HitsAt(form->Core().Model(), Cursor().x(), Cursor().y()) == 0 ||
                                                  NoteForHits(HitsAt(form->Core().Model(), Cursor().x(), Cursor().y()),
                                                              form->Core().Model().MaxHits) == before));
        const std::uint32_t note = std::uint32_t(form->Core().Voice().CurrentNote);
        // A packed message holds the status in the low byte, the note in the next and the velocity
        // above: 0x90 is a note-on, so for note 60 the last message is 0x00643C90.
        ASSERT_EQ(midi->Packed().back(), 0x00640090u | note << 8);
        // Clearing first leaves only what leaving the picture sends: one note-off, status 0x80,
        // for the same note.
        midi->Clear();
        Key(leave);
        EXPECT_FALSE(form->PaintBox1->hasFocus());
        EXPECT_EQ(midi->Packed(), (std::vector<std::uint32_t>{0x00640080u | note << 8}));
    }
}

TEST_F(KeyboardTest, SpacePlacesAVertexAndEnterPlaysTheRowAsClicksAtTheCursorDo)
{
    form->ButtonReset->click();
    Key(Qt::Key_F6);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    // Right then Up from the centre put the cursor at (251, 249), where Space places the vertex
    // and paints its black mark.
    Key(Qt::Key_Space);
    ASSERT_EQ(form->Core().Model().VertexCount, 1);
    EXPECT_EQ(form->Core().Model().VertexX[0], 251);
    EXPECT_EQ(form->Core().Model().VertexY[0], 249);
    EXPECT_EQ(form->PaintBox1->Canvas().Pixel(251, 249), ColorBlack);

    // Enter plays the cursor's row; Esc stops it there, and a second Esc leaves the picture.
    form->TrackBarMIDIDelay->SetPosition(10);
    Key(Qt::Key_Return);
    EXPECT_EQ(form->PlaybackDepth(), 1);
    QTest::qWait(100);
    Key(Qt::Key_Escape);
    EXPECT_EQ(form->Core().Voice().ScanRow, 249);
    EXPECT_EQ(form->PlaybackDepth(), 0);
    EXPECT_EQ(form->LastAnnouncement(), "Row 249 played");
    // The first Esc only stops the playback; the focus stays in the picture until a second Esc.
    EXPECT_TRUE(form->PaintBox1->hasFocus());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(form->PaintBox1->hasFocus());
}

TEST_F(KeyboardTest, TheCursorIsDrawnOverThePictureNeverIntoIt)
{
    const auto before = form->PaintBox1->Canvas().Image();
    const QImage shownBefore = form->PaintBox1->grab().toImage();
    Key(Qt::Key_F6);
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Right);
    // The canvas image stays as it was while the grabbed widget changes, so the marker exists only
    // on the screen.
    EXPECT_EQ(form->PaintBox1->Canvas().Image(), before);
    const QImage shown = form->PaintBox1->grab().toImage();
    EXPECT_NE(shown, shownBefore) << "the cursor is not on the screen";
    // The ring around the cursor: black outside, white inside; the pixel itself as it was.
    const QPoint at = Cursor();
    // Setting the alpha bits makes the comparison ignore the grab's alpha; four pixels left of the
    // cursor is the ring's black edge, three pixels left its white inside.
    EXPECT_EQ(shown.pixel(at + QPoint(-4, 0)) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(at + QPoint(-3, 0)) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(at), shownBefore.pixel(at));
    Key(Qt::Key_F6);
    EXPECT_EQ(form->PaintBox1->grab().toImage(), shownBefore);
}

TEST_F(KeyboardTest, EveryControlHasAnAccessibleNameAndTheEndOfASweepIsAnnounced)
{
    for (QWidget* control : form->findChildren<QWidget*>()) {
        // Labels are skipped; every other visible widget must offer a non-empty accessible name.
        if (!control->isVisible() || qobject_cast<QLabel*>(control))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
    }
    // The slider's name carries its position divided by 100: 50 reads 0.50, 62 reads 0.62.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->TrackBarFrom)->text(QAccessible::Name),
              "Distance from, 0.50");
    form->TrackBarFrom->SetPosition(62);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->TrackBarFrom)->text(QAccessible::Name),
              "Distance from, 0.62");
    // The sweep from SetUp ends with this announcement; the iteration count and maximum use the
    // same digit grouping as NumberText.
    EXPECT_EQ(form->LastAnnouncement(), QStringLiteral("Sweep finished: 100,000 iterations, maximum %1 hits")
                                            .arg(NumberText(form->Core().Model().MaxHits)));
    EXPECT_TRUE(form->PictureDescription().contains("3 vertices")) << form->PictureDescription().toStdString();
}

}  // namespace
