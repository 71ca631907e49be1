#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "grid_painter.h"
#include "hit_notes.h"
#include "number_text.h"
#include "row_player.h"
#include "window_fixture.h"

namespace {

// Counts the whole-picture repaints of the window's picture.
struct RepaintCounter {
    int Repaints = 0;
    explicit RepaintCounter(ImageSink& canvas) : Canvas(canvas)
    {
        Inner = canvas.Changed;
        canvas.Changed = [this](int x, int y, int w, int h) {
            if (w == PictureSize && h == PictureSize)
                ++Repaints;
            if (Inner)
                Inner(x, y, w, h);
        };
    }
    ~RepaintCounter() { Canvas.Changed = Inner; }
    ImageSink& Canvas;
    std::function<void(int, int, int, int)> Inner;
};

// The picture that PaintGrid gives for the model as it stands, painted on a surface of its own.
ImageSink ExpectedPicture(const TChaosModel& model, const std::string& scheme)
{
    ImageSink expected;
    PaintGrid(model, scheme, expected);
    return expected;
}

void PlaceTriangle(TForm1& form)
{
    for (QPoint p : {QPoint(20, 480), QPoint(480, 480), QPoint(250, 20)})
        QTest::mouseClick(form.PaintBox1, Qt::LeftButton, {}, p);
}

TEST_F(WindowTest, DistanceSlidersStoreTheNearestDoubleAndShowTwoSignificantDigits)
{
    struct Case {
        TTrackBar* Slider;
        TEdit* Box;
        const double* Setting;
        int Position;
        double Stored;
        const char* Shown;
    };
    const std::vector<Case> cases = {
        {form->TrackBarFrom, form->EditFrom, &form->Core().Model().DistanceFrom, 123, 1.23, "1.20"},
        {form->TrackBarFrom, form->EditFrom, &form->Core().Model().DistanceFrom, 115, 1.15, "1.10"},
        {form->TrackBarTo, form->EditTo, &form->Core().Model().DistanceTo, 125, 1.25, "1.30"},
        {form->TrackBarTo, form->EditTo, &form->Core().Model().DistanceTo, 7, 0.07, "0.07"},
        {form->TrackBarStep, form->EditStep, &form->Core().Model().DistanceStep, 125, 0.125, "0.130"},
        {form->TrackBarStep, form->EditStep, &form->Core().Model().DistanceStep, 500, 0.5, "0.500"},
        {form->TrackBarStep, form->EditStep, &form->Core().Model().DistanceStep, 3, 0.003, "0.003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Box->objectName().toStdString() + " " + std::to_string(c.Position));
        c.Slider->SetPosition(c.Position);
        EXPECT_EQ(*c.Setting, c.Stored);
        EXPECT_EQ(c.Box->Text().toStdString(), c.Shown);
    }
    // "to" below "from" is accepted as it is.
    form->TrackBarFrom->SetPosition(150);
    form->TrackBarTo->SetPosition(20);
    EXPECT_EQ(form->Core().Model().DistanceFrom, 1.5);
    EXPECT_EQ(form->Core().Model().DistanceTo, 0.2);
}

TEST_F(WindowTest, QuickColorMultiplierChangesRepaintOnceASecondAfterTheFirst)
{
    ShowWindow();
    // A grid in which the multiplier shows: counts 1 to 500 along the diagonal.
    for (int i = 1; i < 499; ++i)
        EditableModel().Cell(i, i) = i;
    EditableModel().MaxHits = 498;
    RepaintCounter counter(form->PaintBox1->Canvas());
    QSignalSpy scaleTexts(form->EditColorScale, &QLineEdit::textChanged);

    // Three moves within the second: the later ones must not put the repaint off.
    QElapsedTimer clock;
    clock.start();
    qint64 lastMove = 0;
    for (int m : {5, 9, 13}) {
        lastMove = clock.elapsed();
        form->TrackBarColorMultiplier->SetPosition(m);
        if (m != 13)
            QTest::qWait(450);
    }
    EXPECT_EQ(scaleTexts.count(), 3);
    EXPECT_EQ(form->EditColorScale->Text(), "13");
    EXPECT_EQ(form->Core().Model().ColorMultiplier, 13);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(counter.Repaints, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.Repaints > 0; }, 3000));
    // Not before the second is over, counted from the first move; and sooner after the last move
    // than a whole second, which a timer restarted by each move could not do. A loaded machine
    // only makes the repaint later, which the second bound allows for by up to 850 ms.
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 900);  // coarse timers may fire up to 5 % early
    EXPECT_LT(elapsed - lastMove, 950);
    EXPECT_FALSE(form->Timer1->Enabled());
    QTest::qWait(1300);
    EXPECT_EQ(counter.Repaints, 1);
    EXPECT_EQ(form->PaintBox1->Canvas().Image(), ExpectedPicture(form->Core().Model(), "Blue to Red").Image());
}

TEST_F(WindowTest, ChoosingAnotherSchemeRepaintsAtOnceAndChoosingItAgainDoesNothing)
{
    ShowWindow();
    EditableModel().Cell(100, 100) = 3;
    EditableModel().MaxHits = 3;
    RepaintCounter counter(form->PaintBox1->Canvas());
    QTest::mouseClick(form->RadioGroupColor->Button(9), Qt::LeftButton);
    EXPECT_EQ(form->Core().Model().ColorScheme, "Gray Neighbor Shadows");
    EXPECT_EQ(form->RadioGroupColor->ItemIndex(), 9);
    EXPECT_EQ(counter.Repaints, 1);
    QTest::mouseClick(form->RadioGroupColor->Button(9), Qt::LeftButton);
    EXPECT_EQ(counter.Repaints, 1);
    QTest::mouseClick(form->RadioGroupColor->Button(2), Qt::LeftButton);
    EXPECT_EQ(form->Core().Model().ColorScheme, "Black to White");
    EXPECT_EQ(counter.Repaints, 2);
    EXPECT_EQ(form->PaintBox1->Canvas().Image(), ExpectedPicture(form->Core().Model(), "Black to White").Image());
}

TEST_F(WindowTest, SustainAndProbeFollowTheirRadioGroups)
{
    ShowWindow();
    QTest::mouseClick(form->RadioGroupSustain->Button(1), Qt::LeftButton);
    QTest::mouseClick(form->RadioGroupProbe->Button(1), Qt::LeftButton);
    EXPECT_TRUE(form->Core().Sound().Sustain);
    EXPECT_TRUE(form->Core().Sound().Probe);
    QTest::mouseClick(form->RadioGroupProbe->Button(0), Qt::LeftButton);
    EXPECT_FALSE(form->Core().Sound().Probe);
    EXPECT_TRUE(form->Core().Sound().Sustain);
}

TEST_F(WindowTest, LeftClicksPlaceVerticesWithABlackMarkAndTheMiddleButtonDoesNothing)
{
    ShowWindow();
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(10, 20));
    // A double click as Qt delivers it from the window system: press, release, then the second
    // press arrives as the double-click event alone, then its release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const QPointF at(30, 40);
        QMouseEvent event(type, at, form->PaintBox1->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->PaintBox1, &event);
    }
    QTest::mouseClick(form->PaintBox1, Qt::MiddleButton, {}, QPoint(60, 60));
    ASSERT_EQ(form->Core().Model().VertexCount, 3);  // a double click places two vertices
    EXPECT_EQ(form->Core().Model().VertexX[0], 10);
    EXPECT_EQ(form->Core().Model().VertexY[0], 20);
    EXPECT_EQ(form->Core().Model().VertexX[1], 30);
    EXPECT_EQ(form->Core().Model().VertexX[2], 30);
    EXPECT_EQ(form->PaintBox1->Canvas().Pixel(10, 20), ColorBlack);
    EXPECT_EQ(form->PaintBox1->Canvas().Pixel(30, 40), ColorBlack);
    EXPECT_EQ(form->PaintBox1->Canvas().Pixel(60, 60), ColorWindowBackground);
}

TEST_F(WindowTest, AHundredAndFirstVertexIsIgnored)
{
    ShowWindow();
    for (int i = 0; i < 100; ++i)
        QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(100 + i, 100));
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(form->Core().Model().VertexCount, 100);
    EXPECT_EQ(form->PaintBox1->Canvas().Pixel(300, 300), ColorWindowBackground);
}

TEST_F(WindowTest, RunShowsTheReadoutsGroupedAndPaintsThePicture)
{
    ShowWindow();
    PlaceTriangle(*form);
    // The bar's positions as painted: a sweep processes no events, so only a synchronous paint
    // shows the bar at all while it runs.
    std::vector<int> progress;
    struct PaintRecorder : QObject {
        std::vector<int>* Painted;
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            // Qt's bar may paint itself once more for the same position; once is what counts.
            int value = static_cast<QProgressBar*>(watched)->value();
            if (e->type() == QEvent::Paint && (Painted->empty() || Painted->back() != value))
                Painted->push_back(value);
            return false;
        }
    } recorder;
    recorder.Painted = &progress;
    QTest::qWait(50);
    form->ProgressBar1->installEventFilter(&recorder);

    QTest::mouseClick(form->ButtonRun, Qt::LeftButton);
    EXPECT_EQ(form->EditIterations->Text(), "100,000");
    EXPECT_EQ(form->EditMaxHits->Text(), NumberText(form->Core().Model().MaxHits));
    EXPECT_GE(form->Core().Model().MaxHits, 1.0);
    EXPECT_EQ(form->ProgressBar1->Position(), 0);
    EXPECT_EQ(progress, std::vector<int>{0});  // a single multiplier reports no progress
    EXPECT_EQ(form->PaintBox1->Canvas().Image(), ExpectedPicture(form->Core().Model(), "Blue to Red").Image());

    // Ten passes: the bar is set and painted after each although no event is processed meanwhile.
    form->TrackBarTo->SetPosition(60);
    form->TrackBarStep->SetPosition(10);
    progress.clear();
    QTest::mouseClick(form->ButtonRun, Qt::LeftButton);
    // Passes at 0.50, 0.51, ... up to about 0.60, then the bar goes back to 0.
    ASSERT_GE(progress.size(), 11u);
    ASSERT_LE(progress.size(), 13u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 0);
    for (std::size_t i = 1; i + 1 < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_EQ(form->EditIterations->Text(), NumberText(static_cast<double>(form->Core().Model().IterationCount)));
}

TEST_F(WindowTest, ResetClearsThePictureAndShowsZeroInBothReadouts)
{
    ShowWindow();
    PlaceTriangle(*form);
    QTest::mouseClick(form->RadioGroupColor->Button(2), Qt::LeftButton);
    form->TrackBarColorMultiplier->SetPosition(7);
    QTest::mouseClick(form->ButtonRun, Qt::LeftButton);
    ASSERT_NE(form->EditIterations->Text(), "0");

    std::vector<std::string> writes;
    QObject::connect(form->EditIterations, &QLineEdit::textChanged,
                     [&](const QString& t) { writes.push_back("EditIterations " + t.toStdString()); });
    QObject::connect(form->EditMaxHits, &QLineEdit::textChanged,
                     [&](const QString& t) { writes.push_back("EditMaxHits " + t.toStdString()); });
    QTest::mouseClick(form->ButtonReset, Qt::LeftButton);
    EXPECT_EQ(writes, (std::vector<std::string>{"EditIterations 0", "EditMaxHits 0"}));
    EXPECT_EQ(form->Core().Model().MaxHits, 1.0);
    EXPECT_EQ(form->Core().Model().IterationCount, 0);
    EXPECT_EQ(form->Core().Model().VertexCount, 0);
    EXPECT_EQ(form->Core().Model().ColorScheme, "Black to White");
    EXPECT_EQ(form->Core().Model().ColorMultiplier, 7);
    EXPECT_EQ(form->ProgressBar1->Position(), 0);
    const ImageSink& picture = form->PaintBox1->Canvas();
    EXPECT_EQ(picture.Pixel(0, 0), ColorBlack);
    EXPECT_EQ(picture.Pixel(250, 250), ColorWindowBackground);
    EXPECT_EQ(picture.Pixel(20, 480), ColorWindowBackground);  // the vertex mark is gone
}

TEST_F(WindowTest, TheProbeShowsTheCountUnderThePointerEvenOutsideThePicture)
{
    ShowWindow();
    EditableModel().Cell(120, 130) = 1234567;
    EditableModel().MaxHits = 1234567;
    QTest::mouseMove(form->PaintBox1, QPoint(120, 130));
    EXPECT_EQ(form->EditProbe->Text(), "1,234,567");
    QTest::mouseMove(form->PaintBox1, QPoint(121, 130));
    EXPECT_EQ(form->EditProbe->Text(), "0");
    // With the picture holding the mouse, positions beyond it read no cell.
    form->PaintBox1->OnMouseMove({}, -5, 130);
    EXPECT_EQ(form->EditProbe->Text(), "0");
    form->PaintBox1->OnMouseMove({}, 120, 130);
    form->PaintBox1->OnMouseMove({}, 620, 700);
    EXPECT_EQ(form->EditProbe->Text(), "0");
}

TEST_F(WindowTest, TheProbesNoteEndsWhenThePointerLeavesThePictureAndWhenProbeIsSwitchedOff)
{
    ShowWindow();
    EditableModel().Cell(100, 100) = 10;  // note 50
    EditableModel().Cell(200, 200) = 42;  // note 60
    EditableModel().MaxHits = 1000;
    const std::uint32_t on50 = 0x00643290u, off50 = 0x00643280u, on60 = 0x00643C90u, off60 = 0x00643C80u;
    struct Case {
        const char* How;
        bool Sustain;
        std::function<void()> Leave;
        std::vector<std::uint32_t> Expected;
    };
    // From 50 on to 60, then away: without Sustain 50 ends on the way, with it only 60 is the probe's.
    const std::vector<Case> cases = {
        {"the pointer moves on to the controls",
         false,
         [&] { QTest::mouseMove(form.get(), QPoint(700, 300)); },
         {off50, on60, off60}},
        {"the pointer moves on, with Sustain",
         true,
         [&] { QTest::mouseMove(form.get(), QPoint(700, 300)); },
         {on60, off60}},
        {"Probe is switched off", false, [&] { form->RadioGroupProbe->Button(0)->click(); }, {off50, on60, off60}},
        {"dragged beyond the picture", true, [&] { form->PaintBox1->OnMouseMove({}, 520, 200); }, {on60, off60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.How);
        form->RadioGroupSustain->Button(c.Sustain ? 1 : 0)->click();
        form->RadioGroupProbe->Button(1)->click();
        QTest::mouseMove(form->PaintBox1, QPoint(100, 100));
        ASSERT_EQ(midi->Packed().back(), on50);
        midi->Clear();
        QTest::mouseMove(form->PaintBox1, QPoint(200, 200));
        c.Leave();
        EXPECT_EQ(midi->Packed(), c.Expected);
        form->ButtonQuietClick(form->ButtonQuiet);
        QTest::mouseMove(form.get(), QPoint(700, 300));
    }
}

TEST_F(WindowTest, QuietSendsTheHundredNoteOffs)
{
    ShowWindow();
    midi->Clear();
    QTest::mouseClick(form->ButtonQuiet, Qt::LeftButton);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t note = 0; note < 100; ++note)
        expected.push_back(0x00640080u | note << 8);
    EXPECT_EQ(midi->Packed(), expected);
}

class PlaybackTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ShowWindow();
        // The shortest delay keeps a row at about five seconds.
        form->TrackBarMIDIDelay->SetPosition(10);
    }
};

TEST_F(PlaybackTest, AfterAPlaybackTheFirstItemComesBackOnlyBySelectingAnotherFirst)
{
    PlaceTriangle(*form);
    QTest::mouseClick(form->ButtonRun, Qt::LeftButton);
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(40, 200));
    ASSERT_TRUE(WaitForRowsToEnd());
    EXPECT_EQ(form->Core().Voice().ScanRow, 200);
    EXPECT_EQ(form->Core().Model().ColorScheme, "Log Blue to Red");
    EXPECT_EQ(form->RadioGroupColor->ItemIndex(), 0);
    EXPECT_EQ(form->PaintBox1->Canvas().Image(), ExpectedPicture(form->Core().Model(), "Log Blue to Red").Image());

    QTest::mouseClick(form->RadioGroupColor->Button(0), Qt::LeftButton);
    EXPECT_EQ(form->Core().Model().ColorScheme, "Log Blue to Red");
    QTest::mouseClick(form->RadioGroupColor->Button(1), Qt::LeftButton);
    QTest::mouseClick(form->RadioGroupColor->Button(0), Qt::LeftButton);
    EXPECT_EQ(form->Core().Model().ColorScheme, "Blue to Red");
    EXPECT_EQ(form->PaintBox1->Canvas().Image(), ExpectedPicture(form->Core().Model(), "Blue to Red").Image());
}

// Each playback ends with the 100 note-offs of "Quiet".
int NoteOffSweeps(const std::vector<std::uint32_t>& packed)
{
    int sweeps = 0;
    for (std::size_t i = 0; i + 99 < packed.size(); ++i)
        if (packed[i] == 0x00640080u && packed[i + 99] == 0x00646380u)
            ++sweeps;
    return sweeps;
}

TEST_F(PlaybackTest, ACloseDuringNestedPlaybacksEndsBothAtOnceAndCloses)
{
    PlaceTriangle(*form);
    QTest::mouseClick(form->ButtonRun, Qt::LeftButton);
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(10, 100));
    QTest::qWait(100);
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(10, 300));
    QTest::qWait(100);
    EXPECT_EQ(form->PlaybackDepth(), 2);
    // The close ends both rows where they are and the window goes, without waiting for them.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->PlaybackDepth(), 0);
    // Each ended as a row ends: the repaint in "Log Blue to Red" and "Quiet".
    EXPECT_EQ(form->Core().Model().ColorScheme, "Log Blue to Red");
    EXPECT_EQ(form->PaintBox1->Canvas().Image(), ExpectedPicture(form->Core().Model(), "Log Blue to Red").Image());
    EXPECT_EQ(NoteOffSweeps(midi->Packed()), 2);
    // Nothing plays on after the close.
    const std::size_t sent = midi->Packed().size();
    QTest::qWait(100);
    EXPECT_EQ(midi->Packed().size(), sent);
}

TEST_F(PlaybackTest, ThousandsOfQueuedRightPressesPlayNoMoreRowsThanTheBoundAndACloseStillCloses)
{
    int deepest = 0;
    ImageSink& canvas = form->PaintBox1->Canvas();
    canvas.Changed = [&, inner = canvas.Changed](int x, int y, int w, int h) {
        deepest = std::max(deepest, form->PlaybackDepth());
        inner(x, y, w, h);
    };
    // What a held button on a fast device does: thousands of right presses while rows play, then
    // a close request.
    for (int i = 0; i < 3000; ++i)
        QTimer::singleShot(1, form.get(), [&, i] {
            QTest::mousePress(form->PaintBox1, Qt::RightButton, {}, QPoint(5, i % PictureSize));
        });
    QTimer::singleShot(200, form.get(), [&] { form->close(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 20000));
    EXPECT_EQ(deepest, RowPlayer::MaxRows);
    EXPECT_EQ(form->PlaybackDepth(), 0);
    EXPECT_EQ(NoteOffSweeps(midi->Packed()), RowPlayer::MaxRows);
}

}  // namespace
