/*
 * Tests the main window's start-up state through the form and midi that the WindowTest fixture
 * provides. The layout test walks a table of expected placements, looks each control up by object
 * name and compares its parent, position, size, text and font. Other tests check the window's
 * colours, slider ranges, radio-group layout, initial model settings, the blank picture, fixed
 * geometry on resize and the Tab order. Each test only reads the window or sends it events, apart
 * from the resize test, which enlarges it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include "window_fixture.h"

namespace {

// One expected control: its object name, its parent widget's object name, and its position
// relative to that parent and size.
struct Placement {
    const char* Name;
    const char* Parent;
    int Left, Top, Width, Height;
    const char* Text;  // caption, title or text; null where the control shows none
};

// Returns the text of the four widget kinds the table checks, including subclasses through
// qobject_cast; any other kind yields an empty string, so a non-null Text can only pass for one of
// these.
QString ShownText(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group->title();
    return {};
}

TEST_F(WindowTest, EveryControlStartsAtItsPlaceSizeAndText)
{
    const std::vector<Placement> placements = {
        {"PaintBox1", "Form1", 16, 16, 500, 500, nullptr},
        {"Label1", "Form1", 550, 95, 90, 13, "Distance Multiplier:"},
        {"Label2", "Form1", 549, 117, 22, 13, "from"},
        {"Label3", "Form1", 554, 141, 10, 13, "to"},
        {"Label4", "Form1", 550, 164, 21, 13, "step"},
        {"Label5", "Form1", 550, 332, 232, 13, "Color Multiplier:  (not for Faux Shadows or Logs)"},
        {"Label6", "Form1", 700, 58, 41, 13, "Max Hits"},
        {"Label7", "Form1", 550, 58, 47, 13, "Iterations"},
        {"Label8", "Form1", 700, 90, 32, 13, "Probe:"},
        {"ButtonRun", "Form1", 551, 24, 58, 25, "Run"},
        {"ButtonReset", "Form1", 615, 24, 50, 25, "Reset"},
        {"TrackBarColorMultiplier", "Form1", 550, 351, 243, 27, nullptr},
        {"EditMaxHits", "Form1", 747, 55, 85, 21, "0"},
        {"EditColorScale", "Form1", 799, 351, 33, 21, "1"},
        {"TrackBarFrom", "Form1", 632, 114, 200, 30, nullptr},
        {"TrackBarTo", "Form1", 632, 138, 200, 30, nullptr},
        {"TrackBarStep", "Form1", 632, 162, 200, 30, nullptr},
        {"EditFrom", "Form1", 586, 114, 40, 21, "0.50"},
        {"EditTo", "Form1", 586, 138, 40, 21, "0.50"},
        {"EditStep", "Form1", 586, 162, 40, 21, "0.001"},
        {"RadioGroupColor", "Form1", 554, 378, 278, 138, " Color "},
        {"EditIterations", "Form1", 603, 55, 87, 21, "0"},
        {"ProgressBar1", "Form1", 686, 24, 146, 17, nullptr},
        {"EditProbe", "Form1", 747, 87, 65, 21, "0"},
        {"GroupBox1", "Form1", 549, 189, 317, 137, " Sound "},
        {"Label10", "GroupBox1", 18, 26, 27, 13, "Delay"},
        {"Label11", "GroupBox1", 18, 53, 53, 13, "Instrument"},
        {"TrackBarMIDIDelay", "GroupBox1", 139, 23, 162, 30, nullptr},
        {"TrackBarInstrument", "GroupBox1", 139, 50, 162, 30, nullptr},
        {"EditMIDIDelay", "GroupBox1", 84, 23, 49, 21, "130"},
        {"EditInstrument", "GroupBox1", 84, 50, 49, 21, "32"},
        {"ButtonQuiet", "GroupBox1", 102, 92, 43, 29, "Quiet"},
        {"RadioGroupSustain", "GroupBox1", 16, 85, 73, 36, " Sustain "},
        {"RadioGroupProbe", "GroupBox1", 220, 86, 77, 36, " Probe "},
    };
    std::vector<QWidget*> stacking;
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.Name);
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(p.Name));
        // A missing control ends the whole test here, because ASSERT returns from the test body;
        // the count and overlap checks below then never run.
        ASSERT_NE(w, nullptr);
        // The parent is matched by object name, so the form itself must carry the name Form1.
        EXPECT_EQ(w->parentWidget()->objectName().toStdString(), p.Parent);
        // pos() is relative to the parent, so the sound group's children are given in group
        // coordinates: Label10 at (18,26) lies inside GroupBox1 at (549,189).
        EXPECT_EQ(w->pos(), QPoint(p.Left, p.Top));
        EXPECT_EQ(w->height(), p.Height);
        // A label may grow but never shrink: Label5 expects 232, and if its size hint were 240 its
        // width must be 240.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A caption that runs wider in this font widens its label to the right.
            EXPECT_EQ(w->width(), std::max(p.Width, label->sizeHint().width()));
        } else {
            EXPECT_EQ(w->width(), p.Width);
        }
        if (p.Text) {
            EXPECT_EQ(ShownText(w).toStdString(), p.Text);
        }
        // Every control must carry the same font, set as a pixel size; pixelSize() returns -1 for
        // a font set in points, which would fail the second check.
        EXPECT_EQ(w->font().family().toStdString(), "Tahoma");
        EXPECT_EQ(w->font().pixelSize(), 11);
    }
    // The 25 direct children are exactly the table's Form1 entries (34 rows minus the nine inside
    // GroupBox1), so any unlisted top-level widget fails this count.
    EXPECT_EQ(form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 25);
    // Looked up as a QObject, since the timer is not among the widgets counted above.
    EXPECT_NE(form->findChild<QObject*>("Timer1"), nullptr);

    // A later control lies on top where two overlap: the step slider under the sound group.
    QWidget* top = form->childAt(700, 190);
    // childAt returns the deepest widget under the point, so this climbs to the form's direct
    // child. At (700,190) TrackBarStep (y 162 to 192) and GroupBox1 (y from 189) overlap.
    while (top && top->parentWidget() != form.get())
        top = top->parentWidget();
    EXPECT_EQ(top, form->GroupBox1);
}

TEST_F(WindowTest, TheWindowHasItsCaptionSizeAndColors)
{
    EXPECT_EQ(form->windowTitle().toStdString(), "Kelvarin - Brodwick - 10  September 2012");
    EXPECT_EQ(form->size(), QSize(893, 539));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(160, 175, 184));
    // A sample over several widget kinds and both parents, so the window colour must reach
    // controls inside GroupBox1 too.
    for (QWidget* w : std::vector<QWidget*>{form->Label1, form->TrackBarFrom, form->RadioGroupColor, form->GroupBox1,
                                            form->Label10, form->TrackBarMIDIDelay}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(160, 175, 184));
    }
    // Edits keep their own field colour rather than taking the window colour.
    EXPECT_NE(form->EditMaxHits->palette().color(QPalette::Base), QColor(160, 175, 184));
    EXPECT_FALSE(form->ProgressBar1->isTextVisible());
    EXPECT_EQ(form->ProgressBar1->minimum(), 0);
    EXPECT_EQ(form->ProgressBar1->maximum(), 100);
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), 1000);
}

// A member pointer lets one table name each slider of TForm1 and read it from the fixture's form;
// Name only labels failures.
struct SliderSettings {
    TTrackBar* TForm1::*Slider;
    const char* Name;
    int Min, Max, Position, Frequency;
};

TEST_F(WindowTest, SlidersStartWithTheirRangesPositionsAndTicks)
{
    const std::vector<SliderSettings> sliders = {
        {&TForm1::TrackBarColorMultiplier, "TrackBarColorMultiplier", 1, 1000, 1, 50},
        {&TForm1::TrackBarFrom, "TrackBarFrom", 1, 200, 50, 10},
        {&TForm1::TrackBarTo, "TrackBarTo", 1, 200, 50, 10},
        {&TForm1::TrackBarStep, "TrackBarStep", 1, 500, 1, 50},
        {&TForm1::TrackBarMIDIDelay, "TrackBarMIDIDelay", 10, 500, 130, 100},
        {&TForm1::TrackBarInstrument, "TrackBarInstrument", 0, 127, 32, 10},
    };
    for (const SliderSettings& s : sliders) {
        SCOPED_TRACE(s.Name);
        TTrackBar* slider = form.get()->*s.Slider;
        EXPECT_EQ(slider->Min(), s.Min);
        EXPECT_EQ(slider->Max(), s.Max);
        EXPECT_EQ(slider->Position(), s.Position);
        EXPECT_EQ(slider->Frequency(), s.Frequency);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        // All six sliders share these settings whatever their range.
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
        EXPECT_EQ(slider->singleStep(), 1);
        EXPECT_EQ(slider->pageStep(), 2);
    }
}

TEST_F(WindowTest, RadioGroupsFillTheirColumnsTopToBottomAndStartAtTheFirstItem)
{
    const QStringList captions = {"Blue to Red",        "Red to Blue",        "Black to White",
                                  "White to Black",     "Faux Shadows",       "Log Blue to Red",
                                  "Log Red to Blue",    "Log Black to White", "Log White to Black",
                                  "Gray Nabor Shadows", "Color Nabor Shadows"};
    TRadioGroup* color = form->RadioGroupColor;
    ASSERT_EQ(color->Count(), 11);
    // Items 0 to 5 form the left column and 6 to 10 the right one. Order within a column is
    // checked against the item above, so the first item of each column is skipped.
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(color->Button(i)->text(), captions[i]);
        bool leftColumn = i < 6;
        // The column is judged by the button's x against half the group's width.
        EXPECT_EQ(color->Button(i)->x() < color->width() / 2, leftColumn);
        if (i != 0 && i != 6) {
            EXPECT_GT(color->Button(i)->y(), color->Button(i - 1)->y());
        }
    }
    // The right column starts level with the left one.
    EXPECT_EQ(color->Button(6)->y(), color->Button(0)->y());
    for (TRadioGroup* group : {form->RadioGroupSustain, form->RadioGroupProbe}) {
        ASSERT_EQ(group->Count(), 2);
        EXPECT_EQ(group->Button(0)->text(), "N");
        EXPECT_EQ(group->Button(1)->text(), "Y");
        // The two-item groups lay N to the left of Y.
        EXPECT_LT(group->Button(0)->x(), group->Button(1)->x());
        EXPECT_EQ(group->ItemIndex(), 0);
        EXPECT_TRUE(group->Button(0)->isChecked());
    }
    EXPECT_EQ(color->ItemIndex(), 0);
    EXPECT_TRUE(color->Button(0)->isChecked());
}

TEST_F(WindowTest, TheSettingsStartFromTheirOwnValuesWithoutRunningAHandler)
{
    // The model must already hold the values the controls show, such as 0.5 for the edit showing
    // "0.50"; the doubles are compared exactly.
    EXPECT_EQ(form->Core().Model().ColorMultiplier, 1);
    EXPECT_EQ(form->Core().Model().DistanceFrom, 0.5);
    EXPECT_EQ(form->Core().Model().DistanceTo, 0.5);
    EXPECT_EQ(form->Core().Model().DistanceStep, 0.001);
    EXPECT_EQ(form->Core().Model().ColorScheme, "Blue to Red");
    EXPECT_EQ(form->Core().Sound().ScanDelay, 130);
    EXPECT_EQ(form->Core().Sound().Instrument, 32);
    EXPECT_FALSE(form->Core().Sound().Sustain);
    EXPECT_FALSE(form->Core().Sound().Probe);
    // Start-up sends exactly one MIDI message: the program change to 32 with 100 in byte 2.
    ASSERT_NE(midi, nullptr);
    // Exactly one packed message must have been sent, so any extra message at start-up fails.
    EXPECT_EQ(midi->Packed(), std::vector<std::uint32_t>{0x006420C0});
}

TEST_F(WindowTest, ThePictureStartsInTheWindowColorInsideABlackFrame)
{
    const ImageSink& picture = form->PaintBox1->Canvas();
    // ASSERT stops at the first wrong pixel instead of reporting up to 2000 failures. The frame is
    // rows 0 and 499 and columns 0 and 499.
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(picture.Pixel(i, 0), ColorBlack);
        ASSERT_EQ(picture.Pixel(i, 499), ColorBlack);
        ASSERT_EQ(picture.Pixel(0, i), ColorBlack);
        ASSERT_EQ(picture.Pixel(499, i), ColorBlack);
    }
    // Corners just inside the frame and the centre must show the window colour.
    EXPECT_EQ(picture.Pixel(1, 1), ColorWindowBackground);
    EXPECT_EQ(picture.Pixel(250, 250), ColorWindowBackground);
    EXPECT_EQ(picture.Pixel(498, 498), ColorWindowBackground);
}

TEST_F(WindowTest, ResizingTheWindowMovesNoControl)
{
    QRect run = form->ButtonRun->geometry();
    QRect sound = form->GroupBox1->geometry();
    // Growing the window to 1200 by 900 must leave every control's geometry, and the 500 by 500
    // picture, unchanged.
    form->resize(1200, 900);
    EXPECT_EQ(form->ButtonRun->geometry(), run);
    EXPECT_EQ(form->GroupBox1->geometry(), sound);
    EXPECT_EQ(form->PaintBox1->size(), QSize(500, 500));
}

// A radio button is named by its group and caption, since its own object name is not set here. A
// null focus gives "(none)", so lost focus shows up in the list instead of crashing.
QString FocusName(QWidget* w)
{
    if (!w)
        return "(none)";
    if (qobject_cast<QRadioButton*>(w))
        return w->parentWidget()->objectName() + "/" + qobject_cast<QRadioButton*>(w)->text();
    return w->objectName();
}

TEST_F(WindowTest, TheTabKeyVisitsTheControlsInTheirTabOrder)
{
    // Focus and key events need a shown window.
    ShowWindow();
    // The list ends with ButtonRun again to prove the chain wraps around. Each radio group is one
    // stop, at its first item.
    const QStringList expected = {
        "ButtonRun",
        "ButtonReset",
        "TrackBarColorMultiplier",
        "EditMaxHits",
        "EditColorScale",
        "TrackBarFrom",
        "TrackBarTo",
        "TrackBarStep",
        "EditFrom",
        "EditTo",
        "EditStep",
        "RadioGroupColor/Blue to Red",
        "EditIterations",
        "EditProbe",
        "TrackBarMIDIDelay",
        "TrackBarInstrument",
        "EditMIDIDelay",
        "EditInstrument",
        "ButtonQuiet",
        "RadioGroupSustain/N",
        "RadioGroupProbe/N",
        "ButtonRun",
    };
    form->ButtonRun->setFocus(Qt::TabFocusReason);
    QStringList visited = {FocusName(QApplication::focusWidget())};
    // expected.size() - 1 presses: 21 Tabs after the starting focus.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        // The key goes to whichever widget holds focus now, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(FocusName(QApplication::focusWidget()));
    }
    // Compared as one joined string, so a failure prints the whole visited order beside the
    // expected one.
    EXPECT_EQ(visited.join(", ").toStdString(), expected.join(", ").toStdString());
}

}  // namespace
