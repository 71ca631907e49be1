// The sound sliders and their edit boxes echo each other through nested handlers; these tests
// count the handler runs and the program changes that reach the MIDI device.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "modal_box_watcher.h"
#include "window_fixture.h"

namespace {

class EchoTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Count(form->TrackBarMIDIDelay->OnChange, delaySliderRuns);
        Count(form->EditMIDIDelay->OnChange, delayBoxRuns);
        Count(form->TrackBarInstrument->OnChange, instrumentSliderRuns);
        Count(form->EditInstrument->OnChange, instrumentBoxRuns);
        midi->Clear();
    }

    void TypeInto(TEdit* box, const QString& keys, bool replaceAll)
    {
        box->setFocus();
        if (replaceAll)
            box->selectAll();
        else
            box->end(false);
        QTest::keyClicks(box, keys);
    }

    int delaySliderRuns = 0, delayBoxRuns = 0, instrumentSliderRuns = 0, instrumentBoxRuns = 0;
};

TEST_F(EchoTest, MovingTheInstrumentSliderEchoesOnceAndSendsTheProgramChangeOnEveryChangeEvent)
{
    ShowWindow();
    form->TrackBarInstrument->setFocus();
    QTest::keyPress(form->TrackBarInstrument, Qt::Key_Right);
    // The move: the slider's handler with the box's handler nested in it, then one program change.
    EXPECT_EQ(instrumentSliderRuns, 1);
    EXPECT_EQ(instrumentBoxRuns, 1);
    EXPECT_EQ(ProgramChanges(), std::vector<int>{33});
    EXPECT_EQ(form->Core().Sound().Instrument, 33);
    EXPECT_EQ(form->EditInstrument->Text(), "33");

    // The end of the movement reports again: same instrument, sent again, no echo this time.
    QTest::keyRelease(form->TrackBarInstrument, Qt::Key_Right);
    EXPECT_EQ(instrumentSliderRuns, 2);
    EXPECT_EQ(instrumentBoxRuns, 1);
    EXPECT_EQ(ProgramChanges(), (std::vector<int>{33, 33}));
    EXPECT_EQ(midi->Packed().back(), 0x006421C0u);
}

TEST_F(EchoTest, ClickingTheInstrumentSlidersTrackMovesItAndTheReleaseSendsTheProgramChangeAgain)
{
    ShowWindow();
    QTest::mouseClick(form->TrackBarInstrument, Qt::LeftButton, {}, QPoint(155, 8));
    int moved = form->TrackBarInstrument->Position();
    EXPECT_GT(moved, 32);
    EXPECT_EQ(form->EditInstrument->Text(), QString::number(moved));
    EXPECT_EQ(instrumentSliderRuns, 2);
    EXPECT_EQ(instrumentBoxRuns, 1);
    EXPECT_EQ(ProgramChanges(), (std::vector<int>{moved, moved}));
}

TEST_F(EchoTest, TypingIsTakenWhenTheUserPressesEnterNotAtEachKeystroke)
{
    ShowWindow();
    TypeInto(form->EditMIDIDelay, "5", true);
    // "5" on the way to "50" is not limited to 10.
    EXPECT_EQ(form->EditMIDIDelay->Text(), "5");
    EXPECT_EQ(form->TrackBarMIDIDelay->Position(), 130);
    TypeInto(form->EditMIDIDelay, "0", false);
    QTest::keyClick(form->EditMIDIDelay, Qt::Key_Return);
    EXPECT_EQ(form->EditMIDIDelay->Text(), "50");
    EXPECT_EQ(form->TrackBarMIDIDelay->Position(), 50);
    EXPECT_EQ(form->Core().Sound().ScanDelay, 50);
}

struct TypingCase {
    const char* Name;
    int SliderBefore;
    bool ReplaceAll;
    const char* Keys;
    const char* BoxAfter;
    int SliderAfter;
    int BoxRuns;
    int SliderRuns;
};

TEST_F(EchoTest, TypingIntoTheDelayBoxEndsWithTheSliderAndBoxAgreeingOnceEnterIsPressed)
{
    const std::vector<TypingCase> cases = {
        // Two is below the range: the slider moves to 10, whose echo rewrites the box to "10".
        {"select all, type 2", 130, true, "2", "10", 10, 1, 1},
        // 5000 is limited to 500 where the slider already stands: the box is put back to "500".
        {"extra 0 at 500", 500, false, "0", "500", 500, 1, 0},
        // Within the range and a different position: the slider moves, the box keeps its text.
        {"append 0 to 13 -> 130", 13, false, "0", "130", 130, 0, 1},
        // Leading zeros disappear once the slider has moved.
        {"select all, type 0", 130, true, "0", "10", 10, 1, 1},
    };
    ShowWindow();
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        form->TrackBarMIDIDelay->SetPosition(c.SliderBefore);
        form->EditMIDIDelay->SetText(QString::number(c.SliderBefore));
        delaySliderRuns = delayBoxRuns = 0;
        TypeInto(form->EditMIDIDelay, QString::fromLatin1(c.Keys), c.ReplaceAll);
        QTest::keyClick(form->EditMIDIDelay, Qt::Key_Return);
        EXPECT_EQ(form->EditMIDIDelay->Text().toStdString(), c.BoxAfter);
        EXPECT_EQ(form->TrackBarMIDIDelay->Position(), c.SliderAfter);
        EXPECT_EQ(form->Core().Sound().ScanDelay, c.SliderAfter);
        EXPECT_EQ(delayBoxRuns, c.BoxRuns);
        EXPECT_EQ(delaySliderRuns, c.SliderRuns);
    }
}

TEST_F(EchoTest, PastingSixHundredWithTheSliderAt500IsLimitedOnEnter)
{
    form->TrackBarMIDIDelay->SetPosition(500);
    ASSERT_EQ(form->EditMIDIDelay->Text(), "500");
    delaySliderRuns = delayBoxRuns = 0;
    form->EditMIDIDelay->selectAll();
    form->EditMIDIDelay->insert("600");  // what a paste does
    EXPECT_EQ(form->EditMIDIDelay->Text(), "600");
    EXPECT_EQ(delayBoxRuns, 0);
    QTest::keyClick(form->EditMIDIDelay, Qt::Key_Return);
    EXPECT_EQ(form->EditMIDIDelay->Text(), "500");
    EXPECT_EQ(form->TrackBarMIDIDelay->Position(), 500);
    EXPECT_EQ(form->Core().Sound().ScanDelay, 500);
    EXPECT_EQ(delaySliderRuns, 0);
}

TEST_F(EchoTest, SettingAPositionRunsTheHandlerOnlyWhenTheClampedPositionChanges)
{
    form->TrackBarMIDIDelay->SetPosition(130);
    form->TrackBarMIDIDelay->SetPosition(9999);  // clamped to 500
    form->TrackBarMIDIDelay->SetPosition(501);   // clamped to 500 again: no change
    EXPECT_EQ(delaySliderRuns, 1);
    EXPECT_EQ(delayBoxRuns, 1);
    EXPECT_EQ(form->EditMIDIDelay->Text(), "500");
    form->EditMIDIDelay->SetText("500");  // the same text: nothing
    EXPECT_EQ(delayBoxRuns, 1);
}

TEST_F(EchoTest, NumericBoxesTakeOnlyDigitKeystrokes)
{
    ShowWindow();
    TypeInto(form->EditInstrument, "1a-x ", false);
    EXPECT_EQ(form->EditInstrument->Text(), "321");
    QTest::keyClick(form->EditInstrument, Qt::Key_Return);
    EXPECT_EQ(form->EditInstrument->Text(), "127");  // "321" limited to 127
    EXPECT_EQ(form->TrackBarInstrument->Position(), 127);
    EXPECT_EQ(ProgramChanges(), std::vector<int>{127});
    TypeInto(form->EditMaxHits, "a", false);  // a display-only box takes any key
    EXPECT_EQ(form->EditMaxHits->Text(), "0a");
}

TEST_F(EchoTest, AnEmptiedInstrumentBoxShowsTheConversionErrorOnEnterAndChangesNothing)
{
    ShowWindow();
    ModalBoxWatcher watcher;
    watcher.Arm();
    form->EditInstrument->setFocus();
    form->EditInstrument->selectAll();
    QTest::keyClick(form->EditInstrument, Qt::Key_Backspace);
    EXPECT_EQ(watcher.Shown, 0) << "no box while the user is still typing";
    QTest::keyClick(form->EditInstrument, Qt::Key_Return);
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_EQ(watcher.Text, "'' is not a valid integer value.");
    EXPECT_EQ(watcher.Title, QCoreApplication::applicationName());
    EXPECT_EQ(watcher.Icon, QMessageBox::Critical);
    EXPECT_EQ(form->EditInstrument->Text(), "32");  // put back to the slider's value
    EXPECT_EQ(form->Core().Sound().Instrument, 32);
    EXPECT_EQ(form->TrackBarInstrument->Position(), 32);
    EXPECT_TRUE(ProgramChanges().empty());

    // The program goes on: typing a number works again.
    form->EditInstrument->setFocus();
    form->EditInstrument->selectAll();
    QTest::keyClicks(form->EditInstrument, "40");
    QTest::keyClick(form->EditInstrument, Qt::Key_Return);
    EXPECT_EQ(form->Core().Sound().Instrument, 40);
    EXPECT_EQ(ProgramChanges().back(), 40);
}

TEST_F(EchoTest, APastedTextThatIsNoNumberShowsItInTheErrorBoxOnEnter)
{
    ModalBoxWatcher watcher;
    watcher.Arm();
    form->EditMIDIDelay->selectAll();
    form->EditMIDIDelay->insert("12ms");
    QTest::keyClick(form->EditMIDIDelay, Qt::Key_Return);
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_EQ(watcher.Text, "'12ms' is not a valid integer value.");
    EXPECT_EQ(form->Core().Sound().ScanDelay, 130);
    EXPECT_EQ(form->TrackBarMIDIDelay->Position(), 130);
    EXPECT_EQ(form->EditMIDIDelay->Text(), "130");
}

// An error escaping an event handler outside the window's own handlers still reaches the user.
class Thrower : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("failure outside the handlers");
        return QObject::event(e);
    }
};

TEST_F(EchoTest, AnErrorOutsideTheHandlersIsShownAndTheLoopGoesOn)
{
    ModalBoxWatcher watcher;
    watcher.Arm();
    Thrower thrower;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_EQ(watcher.Text, "failure outside the handlers.");
}

}  // namespace
