// What the user types into a box beside a slider is what the program uses: taken when the user
// presses Enter or leaves the box, at the slider's nearest position within its range.

#include <gtest/gtest.h>

#include <map>

#include <QTest>
#include <QToolTip>

#include "chaos_model.h"
#include "window_fixture.h"

namespace {

// One row per typed value: pointers to members name which of the form's boxes and sliders the row
// uses, so a single loop can run every case against the live form.
struct TypedCase {
    const char* Name;
    TEdit* TForm1::*Box;
    TTrackBar* TForm1::*Slider;
    const char* Typed;
    Qt::Key Leave;  // Enter, or Tab to the next control
    // Position is the slider position the typed text should land on, and Shown is the text the box
    // holds afterwards, rewritten from that position.
    int Position;
    const char* Shown;
};

TEST_F(WindowTest, ATypedSettingMovesItsSliderWhenTheUserPressesEnterOrLeavesTheBox)
{
    // The positions show the grid and its clamping. From and To move in hundredths, so "0.617"
    // goes to 62 and shows "0.62". Step moves in thousandths, so the tie 0.0125 goes to 13 and
    // shows "0.013". Values beyond either end stop at the range's edge, as with 7 and 1e300 going
    // to 500, and -5 going to 1.
    const TypedCase cases[] = {
        {"From, Enter", &TForm1::EditFrom, &TForm1::TrackBarFrom, "0.62", Qt::Key_Return, 62, "0.62"},
        {"To, off the grid, Tab", &TForm1::EditTo, &TForm1::TrackBarTo, "0.617", Qt::Key_Tab, 62, "0.62"},
        {"To, below the range", &TForm1::EditTo, &TForm1::TrackBarTo, "0", Qt::Key_Return, 1, "0.01"},
        {"Step, a tie", &TForm1::EditStep, &TForm1::TrackBarStep, "0.0125", Qt::Key_Return, 13, "0.013"},
        {"Step, above the range", &TForm1::EditStep, &TForm1::TrackBarStep, "7", Qt::Key_Tab, 500, "0.500"},
        {"Step, far above the range", &TForm1::EditStep, &TForm1::TrackBarStep, "1e300", Qt::Key_Return, 500, "0.500"},
        {"Colour multiplier", &TForm1::EditColorScale, &TForm1::TrackBarColorMultiplier, "13", Qt::Key_Return, 13,
         "13"},
        {"Colour multiplier, negative", &TForm1::EditColorScale, &TForm1::TrackBarColorMultiplier, "-5", Qt::Key_Tab, 1,
         "1"},
    };
    ShowWindow();
    std::map<TTrackBar*, int> handlerRuns;
    // Each slider's change handler counts into its own map entry.
    for (TTrackBar* slider : {form->TrackBarFrom, form->TrackBarTo, form->TrackBarStep, form->TrackBarColorMultiplier})
        Count(slider->OnChange, handlerRuns[slider]);
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEdit* box = form.get()->*c.Box;
        TTrackBar* slider = form.get()->*c.Slider;
        // This reference points at the entry made above, so zeroing it and reading it later touch
        // only this case's slider.
        int& runs = handlerRuns[slider];
        runs = 0;
        box->setFocus();
        // Selecting everything first lets the typed keys replace the old text instead of adding to
        // it.
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.Typed));
        // While typing the box shows what is typed and nothing else moves.
        EXPECT_EQ(box->Text(), QString::fromLatin1(c.Typed));
        EXPECT_EQ(runs, 0);
        QTest::keyClick(box, c.Leave);
        EXPECT_EQ(slider->Position(), c.Position);
        EXPECT_EQ(box->Text(), QString::fromLatin1(c.Shown));
        EXPECT_EQ(runs, 1) << "the slider's change handler runs as when the user moves it";
    }
    // Run and a saved exploration use what the boxes show.
    EXPECT_EQ(form->Core().Model().DistanceFrom, 0.62);
    EXPECT_EQ(form->Core().Model().DistanceTo, 0.01);
    EXPECT_EQ(form->Core().Model().DistanceStep, 0.5);
    EXPECT_EQ(form->Core().Model().ColorMultiplier, 1);
    EXPECT_EQ(form->CurrentExploration().Model.DistanceFrom, 0.62);
}

TEST_F(WindowTest, TypedTextThatIsNotANumberIsPutBackWithAWordToTheUser)
{
    ShowWindow();
    // The slider is set to 62 first, so the text the box should be put back to is known.
    form->TrackBarFrom->SetPosition(62);
    form->EditFrom->setFocus();
    form->EditFrom->selectAll();
    QTest::keyClicks(form->EditFrom, "half");
    QTest::keyClick(form->EditFrom, Qt::Key_Return);
    EXPECT_EQ(form->EditFrom->Text(), "0.62");
    EXPECT_EQ(form->TrackBarFrom->Position(), 62);
    EXPECT_EQ(form->Core().Model().DistanceFrom, 0.62);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains("“half” is not a number")) << QToolTip::text().toStdString();
    EXPECT_TRUE(form->LastAnnouncement().contains("“half” is not a number"));
}

TEST_F(WindowTest, APastedPageIsQuotedOnlyALineLong)
{
    ShowWindow();
    form->EditStep->setFocus();
    // The text is set directly rather than typed, which keeps the test quick. It is a very long
    // line that ends in an escape sequence.
    form->EditStep->setText(QString(100000, QLatin1Char('x')) + QStringLiteral("\x1b[2J"));
    QTest::keyClick(form->EditStep, Qt::Key_Return);
    // The unusable text gives way to the slider's value, just as "half" did.
    EXPECT_EQ(form->EditStep->Text(), "0.001");
    EXPECT_LT(form->LastAnnouncement().size(), 200) << form->LastAnnouncement().left(200).toStdString();
    EXPECT_TRUE(form->LastAnnouncement().startsWith("“xxxx"));
}

}  // namespace
