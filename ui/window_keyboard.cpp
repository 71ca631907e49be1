// The window for someone who does not use the mouse or does not see the screen: F6 and the
// picture's keyboard cursor, a name for every control, the picture described, and announcements
// of what happens without the user's doing.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QShortcut>

#include "Unit1.h"
#include "hit_notes.h"
#include "number_text.h"
#include "slider_scales.h"

namespace {

// Builds a spoken name such as "Delay, 20 milliseconds per column": the position goes through
// SliderSetting, and scales with decimals are shown through DistanceText, while the others are cut
// to a whole number.
QString SliderName(const char* what, const SliderScale& scale, int position, const char* unit = "")
{
    const double setting = SliderSetting(scale, position);
    const QString value =
        scale.Decimals > 0 ? DistanceText(setting, scale.Decimals) : QString::number(static_cast<int>(setting));
    return QStringLiteral("%1, %2%3").arg(QString::fromUtf8(what), value, QString::fromUtf8(unit));
}

void NameSlider(TTrackBar* slider, const char* what, const SliderScale& scale, const char* unit = "")
{
    slider->setAccessibleName(SliderName(what, scale, slider->Position(), unit));
    // The name is written again at every value change, so a screen reader always hears the current
    // setting. The lambda keeps the scale by reference and the two strings as pointers, so all
    // three must stay alive for as long as the slider can move.
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider, what, &scale, unit](int position) {
        slider->setAccessibleName(SliderName(what, scale, position, unit));
    });
}

void NameYesNo(TRadioGroup* group, const QString& what)
{
    group->setAccessibleName(what);
    // Button 0 is taken as "no" and button 1 as "yes", the same order ShowExploration uses when it
    // sets these groups from a saved exploration.
    group->Button(0)->setAccessibleName(what + QStringLiteral(": no"));
    group->Button(1)->setAccessibleName(what + QStringLiteral(": yes"));
}

}  // namespace

void TForm1::BindKeyboardAndAccessibility()
{
    // With the window's context, F6 fires wherever the focus is in the window, so the one key both
    // enters the picture and leaves it.
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
    f6->setContext(Qt::WindowShortcut);
    connect(f6, &QShortcut::activated, this, [this] { ToggleKeyboardExploration(); });
    PaintBox1->OnEscape = [this] { PictureEscape(); };
    PaintBox1->OnCursorMoved = [this](int x, int y) { CursorMoved(x, y); };

    PaintBox1->setAccessibleName(QStringLiteral("Picture"));
    // Only a first description: it depends on the model, so it is written again each time the
    // picture is entered and before each announcement.
    PaintBox1->setAccessibleDescription(PictureDescription());
    NameSlider(TrackBarFrom, "Distance from", DistanceFromSlider);
    NameSlider(TrackBarTo, "Distance to", DistanceToSlider);
    NameSlider(TrackBarStep, "Distance step", DistanceStepSlider);
    NameSlider(TrackBarColorMultiplier, "Color multiplier", ColorMultiplierSlider);
    NameSlider(TrackBarMIDIDelay, "Delay", MidiDelaySlider, " milliseconds per column");
    NameSlider(TrackBarInstrument, "Instrument", InstrumentSlider);
    // These controls get fixed names; unlike the sliders above, their names do not carry their
    // values.
    const std::pair<QWidget*, const char*> names[] = {
        {EditFrom, "Distance from"},
        {EditTo, "Distance to"},
        {EditStep, "Distance step"},
        {EditIterations, "Iterations so far"},
        {EditMaxHits, "Maximum hits in a pixel"},
        {EditProbe, "Hits under the pointer"},
        {EditColorScale, "Color multiplier"},
        {EditMIDIDelay, "Delay in milliseconds per column"},
        {EditInstrument, "Instrument number, 0 to 127"},
        {ProgressBar1, "Sweep progress"},
        {RadioGroupColor, "Color scheme"},
        {GroupBox1, "Sound"},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(QString::fromUtf8(name));
    ButtonRun->setAccessibleDescription(
        QStringLiteral("Runs the chaos game for every distance multiplier of the range"));
    ButtonReset->setAccessibleDescription(QStringLiteral("Clears the picture, the hits and the vertices"));
    ButtonQuiet->setAccessibleDescription(QStringLiteral("Switches every sounding note off"));
    NameYesNo(RadioGroupSustain, QStringLiteral("Sustain"));
    NameYesNo(RadioGroupProbe, QStringLiteral("Probe sound"));

    // Created last. Announce and LastAnnouncement use it without a check, so neither may be called
    // before this binding has run.
    announcer_ = std::make_unique<Announcer>(PaintBox1);
}

void TForm1::ToggleKeyboardExploration()
{
    if (PaintBox1->hasFocus()) {
        // The cursor leaves the picture, and the probe's note with it.
        explorer_.EndProbeNote();
        // If no widget had the focus when the picture was entered, the focus goes to Run instead.
        if (focusBeforePicture_)
            focusBeforePicture_->setFocus(Qt::ShortcutFocusReason);
        else
            ButtonRun->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Kept before the picture takes the focus, so that the next F6 can hand it back.
    focusBeforePicture_ = QApplication::focusWidget();
    PaintBox1->setAccessibleDescription(PictureDescription());
    PaintBox1->setFocus(Qt::ShortcutFocusReason);
    const QPoint at = PaintBox1->KeyboardCursor();
    // The cursor's pixel is read out at once, so entering the picture is answered without waiting
    // for a key.
    CursorMoved(at.x(), at.y());
}

void TForm1::PictureEscape()
{
    // Esc stops a playback first; with none running it gives the focus back.
    if (PlaybackDepth() > 0)
        StopPlaybacks();
    else
        ToggleKeyboardExploration();
}

void TForm1::CursorMoved(int x, int y)
{
    // Reads the hits under the keyboard cursor from the model; the note is derived from those
    // hits, the model's maximum and the sound's pitch.
    const std::int32_t hits = HitsAt(explorer_.Model(), x, y);
    // A pixel without hits plays no note.
    cursorReadOut_ =
        hits == 0 ? QStringLiteral("x %1, y %2: no hits").arg(x).arg(y)
                  : QStringLiteral("x %1, y %2: %3 hits, note %4")
                        .arg(x)
                        .arg(y)
                        .arg(NumberText(hits),
                             QString::number(NoteForHits(hits, explorer_.Model().MaxHits, explorer_.Sound().Pitch)));
    // The schemes by vertex show who made the hits; so does the read-out (vertices numbered from 1,
    // in the order they were placed).
    if (hits > 0 && IsVertexScheme(explorer_.Model().ColorScheme)) {
        // A negative value means no vertex was recorded for this pixel.
        const std::int32_t vertex = explorer_.MostCreditedVertex(x, y);
        cursorReadOut_ +=
            vertex < 0 ? QStringLiteral(", no vertex recorded") : QStringLiteral(", mostly vertex %1").arg(vertex + 1);
    }
    PaintBox1->setAccessibleName(QStringLiteral("Picture, ") + cursorReadOut_);
    // Besides the name, a value-change event is sent, so that assistive tools report each move of
    // the cursor.
    QAccessibleValueChangeEvent changed(PaintBox1, cursorReadOut_);
    QAccessible::updateAccessibility(&changed);
}

QString TForm1::PictureDescription() const
{
    const TChaosModel& model = explorer_.Model();
    const QString vertices =
        model.VertexCount == 1 ? QStringLiteral("1 vertex") : QStringLiteral("%1 vertices").arg(model.VertexCount);
    // "No sweep run yet" is used when no range has been kept or when no iterations have been
    // counted; either one is enough.
    const QString run = explorer_.LastRange().empty() || model.IterationCount == 0
                            ? QStringLiteral("no sweep run yet")
                            : QStringLiteral("maximum %1 hits after distances %2")
                                  .arg(NumberText(model.MaxHits), QString::fromStdString(explorer_.LastRange()));
    QString description = QStringLiteral("The chaos game picture, 500 by 500 pixels: %1, %2, colour scheme %3.")
                              .arg(vertices, run, QString::fromStdString(model.ColorScheme));
    if (IsVertexScheme(model.ColorScheme)) {
        description += QStringLiteral(" Each hit has the colour of the vertex it jumped toward.");
        // The sentence about grey hits is added only when there are hits and some of them have no
        // vertex recorded.
        if (model.IterationCount > 0 && explorer_.HasUncreditedHits())
            description += QStringLiteral(" Hits counted before vertex colours were kept, as in an exploration "
                                          "saved by an older version, are grey.");
    }
    return description;
}

void TForm1::Announce(const QString& message)
{
    // The description is brought up to date before the message, so that whatever the announcement
    // reports is also what the picture's description says.
    PaintBox1->setAccessibleDescription(PictureDescription());
    announcer_->Announce(message);
}

QString TForm1::LastAnnouncement() const
{
    return announcer_->Last();
}
