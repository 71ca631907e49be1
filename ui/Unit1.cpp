/*
 * Builds the main window and ties its controls to `explorer_`, which holds the model, the sound
 * settings and the row player. The constructor creates and places every control, then sets the tab
 * chain, then binds the handlers, so no handler runs while the controls take their initial values.
 * After that it registers the form as the explorer's listener, opens the sound output and attaches
 * its wire. Each handler follows the same pattern: it reads a control, writes the value into the
 * explorer, then repaints or echoes the stored value into the paired control. Playback of rows and
 * bands runs on one single-shot timer that `SchedulePlayback` re-arms after each
 * `AdvancePlayback`.
 */
#include "Unit1.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <type_traits>

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QRadioButton>
#include <QTimer>

#include "color_schemes.h"
#include "grid_painter.h"
#include "hit_notes.h"
#include "number_text.h"
#include "slider_scales.h"
#include "sound_system.h"

namespace {

// The window's blue-grey: red 160, green 175, blue 184.
const QColor WindowColor(RedOf(ColorWindowBackground), GreenOf(ColorWindowBackground), BlueOf(ColorWindowBackground));

// The captions are taken in the order of `ColorSchemes`, so radio item i stands for entry i, and
// that index is what `ChooseColorItem` hands to the explorer.
QStringList ColorItems()
{
    QStringList items;
    for (const ColorSchemeEntry& scheme : ColorSchemes)
        items.append(QString::fromUtf8(scheme.Caption.data(), qsizetype(scheme.Caption.size())));
    return items;
}

// Tahoma 8 points at 96 dpi. The font file comes with Wine's fonts; without it Qt substitutes
// the nearest family it has.
QFont WindowFont()
{
    // The static initialiser registers the font file once, on the first call, and later calls
    // reuse that result. A missing file or a failed registration gives false, and nothing depends
    // on it.
    static const bool loaded = [] {
        const char* path = "/usr/share/wine/fonts/tahoma.ttf";
        return QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0;
    }();
    (void)loaded;
    QFont font(QStringLiteral("Tahoma"));
    // 8 points at 96 dpi is 8 × 96 / 72 ≈ 10.7 pixels, rounded to 11.
    font.setPixelSize(11);
    return font;
}

// The row player's clock.
RowPlayer::TimeMs NowMs()
{
    // A steady clock cannot jump when the wall clock is changed. Only differences between two
    // readings are used, such as a due time minus now.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The range, starting position and tick spacing all come from one `SliderScale`, the same table
// the edits and handlers read their limits from.
TTrackBar* NewTrackBar(QWidget* parent, const SliderScale& scale)
{
    return new TTrackBar(parent, scale.Min, scale.Max, scale.Initial, scale.TickFrequency);
}

// Sets the object name and geometry first. Radio groups then lay out their buttons inside the new
// bounds, and labels size themselves to their text; the `if constexpr` means other control types
// compile without these calls.
template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    if constexpr (std::is_same_v<Control, TRadioGroup>)
        control->ArrangeButtons();
    if constexpr (std::is_same_v<Control, TLabel>)
        control->AutoSize();
    return control;
}

}  // namespace

TForm1::TForm1(SoundSystem& sound, QWidget* owner) : QWidget(owner), sound_(sound)
{
    CreateControls();
    SetTabOrder();
    BindHandlers();
    BindLivePreview();
    BindKeyboardAndAccessibility();
    BindTypedValues();
    // A single precise timer serves every playing row. Each expiry runs `AdvancePlayback`, which
    // re-arms the timer for the next due time.
    playbackTimer_ = new QTimer(this);
    playbackTimer_->setSingleShot(true);
    playbackTimer_->setTimerType(Qt::PreciseTimer);
    connect(playbackTimer_, &QTimer::timeout, this, [this] { AdvancePlayback(); });
    explorer_.SetListener(this);
    // The window's first paint: the picture area in the window colour inside its frame.
    PaintBox1->Canvas().Refresh();
    // Opening the output sends the instrument's program change.
    sound_.Open();
    // The wire is attached only after `Open`, so the program change that follows goes to an open
    // output.
    explorer_.AttachWire(&sound_.Wire());
    explorer_.SendProgramChange();
}

// Detaching here means the explorer keeps no pointer to the form or to the wire once the form is
// gone.
TForm1::~TForm1()
{
    explorer_.SetListener(nullptr);
    explorer_.AttachWire(nullptr);
}

void TForm1::CreateControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(MainWindowCaption));
    resize(893, 539);
    setFont(WindowFont());
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, WindowColor);
    setPalette(windowPalette);
    setAutoFillBackground(true);

    // Creation order is stacking order: a later control lies on top of an earlier one it overlaps.
    PaintBox1 = Place(new TPaintBox(this), "PaintBox1", 16, 16, 500, 500);
    Label1 = Place(new TLabel(this, "Distance Multiplier:"), "Label1", 550, 95, 90, 13);
    Label2 = Place(new TLabel(this, "from"), "Label2", 549, 117, 22, 13);
    Label3 = Place(new TLabel(this, "to"), "Label3", 554, 141, 10, 13);
    Label4 = Place(new TLabel(this, "step"), "Label4", 550, 164, 21, 13);
    Label5 = Place(new TLabel(this, "Color Multiplier:  (not for Faux Shadows or Logs)"), "Label5", 550, 332, 232, 13);
    Label6 = Place(new TLabel(this, "Max Hits"), "Label6", 700, 58, 41, 13);
    Label7 = Place(new TLabel(this, "Iterations"), "Label7", 550, 58, 47, 13);
    Label8 = Place(new TLabel(this, "Probe:"), "Label8", 700, 90, 32, 13);
    ButtonRun = Place(new TButton(this, "Run"), "ButtonRun", 551, 24, 58, 25);
    ButtonReset = Place(new TButton(this, "Reset"), "ButtonReset", 615, 24, 50, 25);
    // Bounds are fixed pixel positions inside a window of fixed size, 893 by 539.
    TrackBarColorMultiplier =
        Place(NewTrackBar(this, ColorMultiplierSlider), "TrackBarColorMultiplier", 550, 351, 243, 27);
    EditMaxHits = Place(new TEdit(this, "0"), "EditMaxHits", 747, 55, 85, 21);
    EditColorScale = Place(new TEdit(this, "1"), "EditColorScale", 799, 351, 33, 21);
    TrackBarFrom = Place(NewTrackBar(this, DistanceFromSlider), "TrackBarFrom", 632, 114, 200, 30);
    TrackBarTo = Place(NewTrackBar(this, DistanceToSlider), "TrackBarTo", 632, 138, 200, 30);
    TrackBarStep = Place(NewTrackBar(this, DistanceStepSlider), "TrackBarStep", 632, 162, 200, 30);
    EditFrom = Place(new TEdit(this, "0.50"), "EditFrom", 586, 114, 40, 21);
    EditTo = Place(new TEdit(this, "0.50"), "EditTo", 586, 138, 40, 21);
    EditStep = Place(new TEdit(this, "0.001"), "EditStep", 586, 162, 40, 21);
    RadioGroupColor =
        Place(new TRadioGroup(this, " Color ", ColorItems(), 2, 0), "RadioGroupColor", 554, 378, 278, 138);
    EditIterations = Place(new TEdit(this, "0"), "EditIterations", 603, 55, 87, 21);
    ProgressBar1 = Place(new TProgressBar(this), "ProgressBar1", 686, 24, 146, 17);
    EditProbe = Place(new TEdit(this, "0"), "EditProbe", 747, 87, 65, 21);
    GroupBox1 = Place(new TGroupBox(this, " Sound "), "GroupBox1", 549, 189, 317, 137);
    Label10 = Place(new TLabel(GroupBox1, "Delay"), "Label10", 18, 26, 27, 13);
    Label11 = Place(new TLabel(GroupBox1, "Instrument"), "Label11", 18, 53, 53, 13);
    TrackBarMIDIDelay = Place(NewTrackBar(GroupBox1, MidiDelaySlider), "TrackBarMIDIDelay", 139, 23, 162, 30);
    TrackBarInstrument = Place(NewTrackBar(GroupBox1, InstrumentSlider), "TrackBarInstrument", 139, 50, 162, 30);
    // The edit starts with the slider's initial value as text, so the two agree before any handler
    // is bound.
    EditMIDIDelay =
        Place(new TEdit(GroupBox1, IntToStr(MidiDelaySlider.Initial), true), "EditMIDIDelay", 84, 23, 49, 21);
    EditInstrument =
        Place(new TEdit(GroupBox1, IntToStr(InstrumentSlider.Initial), true), "EditInstrument", 84, 50, 49, 21);
    ButtonQuiet = Place(new TButton(GroupBox1, "Quiet"), "ButtonQuiet", 102, 92, 43, 29);
    RadioGroupSustain =
        Place(new TRadioGroup(GroupBox1, " Sustain ", {"N", "Y"}, 2, 0), "RadioGroupSustain", 16, 85, 73, 36);
    RadioGroupProbe =
        Place(new TRadioGroup(GroupBox1, " Probe ", {"N", "Y"}, 2, 0), "RadioGroupProbe", 220, 86, 77, 36);
    // The 1000 ms interval is the one-second delay that `Timer1Timer` waits before repainting
    // after a colour multiplier drag.
    Timer1 = new TTimer(this, 1000);
    Timer1->setObjectName(QStringLiteral("Timer1"));
}

void TForm1::SetTabOrder()
{
    // The radio groups take part through their buttons; Qt sends the focus to the checked one.
    QList<QWidget*> chain = {ButtonRun,   ButtonReset,    TrackBarColorMultiplier,
                             EditMaxHits, EditColorScale, TrackBarFrom,
                             TrackBarTo,  TrackBarStep,   EditFrom,
                             EditTo,      EditStep};
    // The colour group's buttons are placed in the chain right after `EditStep`.
    for (int i = 0; i < RadioGroupColor->Count(); ++i)
        chain.append(RadioGroupColor->Button(i));
    chain.append(
        {EditIterations, EditProbe, TrackBarMIDIDelay, TrackBarInstrument, EditMIDIDelay, EditInstrument, ButtonQuiet});
    for (TRadioGroup* group : {RadioGroupSustain, RadioGroupProbe})
        for (int i = 0; i < group->Count(); ++i)
            chain.append(group->Button(i));
    // Links each widget to the next one: a chain of n widgets takes n − 1 calls.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void TForm1::BindHandlers()
{
    // Bound only now that every control holds its initial value, so building ran no handler.
    PaintBox1->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        PaintBox1MouseDown(PaintBox1, button, shift, x, y);
    };
    PaintBox1->OnMouseMove = [this](Qt::KeyboardModifiers shift, int x, int y) {
        PaintBox1MouseMove(PaintBox1, shift, x, y);
    };
    PaintBox1->OnMouseLeave = [this] { PaintBox1MouseLeave(PaintBox1); };
    PaintBox1->Canvas().PaintHandler = [this] { FormPaint(this); };
    // Rebuilt from the model's first `VertexCount` slots on every call, so the paint box always
    // reads the current vertices.
    PaintBox1->Vertices = [this] {
        const TChaosModel& model = explorer_.Model();
        std::vector<QPoint> vertices;
        for (std::int32_t i = 0; i < model.VertexCount; ++i)
            vertices.emplace_back(model.VertexX[std::size_t(i)], model.VertexY[std::size_t(i)]);
        return vertices;
    };
    ButtonRun->OnClick = [this] { ButtonRunClick(ButtonRun); };
    ButtonReset->OnClick = [this] { ButtonResetClick(ButtonReset); };
    TrackBarColorMultiplier->OnChange = [this] { TrackBarColorMultiplierChange(TrackBarColorMultiplier); };
    TrackBarStep->OnChange = [this] { TrackBarStepChange(TrackBarStep); };
    TrackBarTo->OnChange = [this] { TrackBarToChange(TrackBarTo); };
    TrackBarFrom->OnChange = [this] { TrackBarFromChange(TrackBarFrom); };
    RadioGroupColor->OnClick = [this] { RadioGroupColorClick(RadioGroupColor); };
    Timer1->OnTimer = [this] { Timer1Timer(Timer1); };
    TrackBarMIDIDelay->OnChange = [this] { TrackBarMIDIDelayChange(TrackBarMIDIDelay); };
    TrackBarInstrument->OnChange = [this] { TrackBarInstrumentChange(TrackBarInstrument); };
    ButtonQuiet->OnClick = [this] { ButtonQuietClick(ButtonQuiet); };
    RadioGroupSustain->OnClick = [this] { RadioGroupSustainClick(RadioGroupSustain); };
    RadioGroupProbe->OnClick = [this] { RadioGroupProbeClick(RadioGroupProbe); };
    EditMIDIDelay->OnChange = [this] { EditMIDIDelayChange(EditMIDIDelay); };
    EditInstrument->OnChange = [this] { EditInstrumentChange(EditInstrument); };
}

void TForm1::PaintBox1MouseDown(QObject*, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Shift with the right button is tested before the plain right button; in the other order, the
    // plain branch would also take shifted clicks.
    if (button == Qt::LeftButton) {
        // With every vertex slot taken the click is ignored, mark and all.
        if (explorer_.Place(x, y)) {
            // Gets the vertex count after the place, which includes the new vertex.
            marks_.Placed(PaintBox1->Canvas(), x, y, explorer_.Model().VertexCount);
            PaintBox1->VerticesChanged();
        }
    } else if (button == Qt::RightButton && (shift & Qt::ShiftModifier)) {
        StartBands();
    } else if (button == Qt::RightButton) {
        // The row goes on top of any playing; beyond RowPlayer::MaxRows the click is ignored.
        if (explorer_.Player().Start(y, NowMs()))
            SchedulePlayback();
    }
}

void TForm1::StartBands()
{
    // Like a row, on top of whatever plays; beyond RowPlayer::MaxRows nothing starts.
    if (!explorer_.Player().StartBands(bands_, NowMs()))
        return;
    // The backdrop is kept before the first timer is armed.
    KeepBandsBackdrop();
    SchedulePlayback();
}

int TForm1::PlaybackDepth() const
{
    // The number of playbacks the player reports as currently playing.
    return explorer_.Player().Playing();
}

void TForm1::StopPlaybacks()
{
    explorer_.Player().Stop();
    // Stopping the timer as well means no `AdvancePlayback` fires after the player has been
    // stopped.
    playbackTimer_->stop();
}

void TForm1::SchedulePlayback()
{
    // The wait is the due time minus now, clamped to 0..`MidiDelaySlider.Max`. A due time 250 ms
    // ahead waits 250 ms. One already past (−5) gives 0 and fires at once. One beyond the maximum
    // fires early, and `AdvancePlayback` simply reschedules.
    const std::optional<RowPlayer::TimeMs> due = explorer_.Player().NextDue();
    if (!due) {
        // Nothing is due, so the timer stays idle until a new row or band run starts.
        playbackTimer_->stop();
        return;
    }
    playbackTimer_->start(int(std::clamp<RowPlayer::TimeMs>(*due - NowMs(), 0, MidiDelaySlider.Max)));
}

void TForm1::AdvancePlayback()
{
    // Gives the player the current time, then re-arms the timer for whatever becomes due next.
    explorer_.Player().Advance(NowMs());
    SchedulePlayback();
}

void TForm1::CursorDrawn(std::int32_t x, std::int32_t row)
{
    // Marks the playback cursor in white, directly on the canvas.
    PaintBox1->Canvas().SetPixel(x, row, ColorWhite);
}

void TForm1::RowEnded(std::int32_t clickedRow)
{
    // `BandsPlayback` in place of a row number marks the end of a bands playback, and the band
    // column goes back to −1.
    if (clickedRow == BandsPlayback)
        bandsColumn_ = -1;
    // Repainting the picture removes the white cursor pixels.
    explorer_.PaintPicture(PaintBox1->Canvas());
    Announce(clickedRow == BandsPlayback ? QStringLiteral("Bands played")
                                         : QStringLiteral("Row %1 played").arg(clickedRow));
}

void TForm1::FormPaint(QObject*)
{
    // Only the frame is drawn here; the picture is painted by the explicit `PaintPicture` calls.
    DrawFrame(PaintBox1->Canvas());
}

void TForm1::ButtonRunClick(QObject*)
{
    // Any preview is ended before the sweep starts. The form is also passed to `Run`.
    EndPreview();
    explorer_.Run(*this);
}

void TForm1::ButtonResetClick(QObject*)
{
    // Order matters: the canvas is cleared, then the model and the marks, then the paint box
    // learns of the new vertex list. The frame is drawn last so that the cleared area does not
    // cover it.
    PaintBox1->Canvas().Refresh();
    explorer_.Reset();
    marks_.Clear();
    PaintBox1->VerticesChanged();
    // The maximum box shows 0 although MaxHits is back at 1.
    EditIterations->SetText(IntToStr(0));
    EditMaxHits->SetText(IntToStr(0));
    ProgressBar1->SetPosition(0);
    DrawFrame(PaintBox1->Canvas());
}

void TForm1::ShowReadOuts()
{
    // Both boxes show what the explorer's view reports, not raw model fields.
    EditIterations->SetText(NumberText(explorer_.View().ShownIterations));
    EditMaxHits->SetText(NumberText(explorer_.View().ShownMaxHits));
}

void TForm1::TrackBarColorMultiplierChange(QObject*)
{
    explorer_.SetColorMultiplier(TrackBarColorMultiplier->Position());
    EditColorScale->SetText(IntToStr(TrackBarColorMultiplier->Position()));
    // A drag raises many changes; the timer turns them into one repaint a second later.
    Timer1->SetEnabled(true);
}

void TForm1::TrackBarStepChange(QObject*)
{
    explorer_.SetStepPosition(TrackBarStep->Position());
    // The edit shows the distance the explorer derived from the position, with the slider's
    // decimals, not the raw position.
    EditStep->SetText(DistanceText(explorer_.Model().DistanceStep, DistanceStepSlider.Decimals));
}

void TForm1::TrackBarToChange(QObject*)
{
    explorer_.SetToPosition(TrackBarTo->Position());
    EditTo->SetText(DistanceText(explorer_.Model().DistanceTo, DistanceToSlider.Decimals));
}

void TForm1::TrackBarFromChange(QObject*)
{
    explorer_.SetFromPosition(TrackBarFrom->Position());
    EditFrom->SetText(DistanceText(explorer_.Model().DistanceFrom, DistanceFromSlider.Decimals));
}

void TForm1::RadioGroupColorClick(QObject*)
{
    // Repaints at once, because a scheme change only recolours the existing counts.
    explorer_.ChooseColorItem(RadioGroupColor->ItemIndex());
    explorer_.PaintPicture(PaintBox1->Canvas());
}

void TForm1::ChooseColorItem(int item)
{
    // Indices outside 0..`ColorItemCount` − 1 are ignored, leaving the selection and the picture
    // as they were.
    if (item < 0 || item >= ColorItemCount)
        return;
    RadioGroupColor->SetItemIndex(item);  // none for the schemes by vertex
    explorer_.ChooseColorItem(item);
    explorer_.PaintPicture(PaintBox1->Canvas());
}

void TForm1::SetVertexPalette(const VertexPalette& palette)
{
    explorer_.SetPalette(palette);
    // Under any other scheme the palette is only stored, and it shows once a scheme by vertex is
    // chosen.
    if (IsVertexScheme(explorer_.Model().ColorScheme))
        explorer_.PaintPicture(PaintBox1->Canvas());
}

void TForm1::Timer1Timer(QObject*)
{
    explorer_.PaintPicture(PaintBox1->Canvas());
    // One repaint per burst of changes; the next slider change enables the timer again.
    Timer1->SetEnabled(false);
}

void TForm1::PaintBox1MouseMove(QObject*, Qt::KeyboardModifiers, int x, int y)
{
    // The readout shows the hit count under the pointer, and the explorer is given the same point
    // for the probe note.
    EditProbe->SetText(NumberText(HitsAt(explorer_.Model(), x, y)));
    explorer_.Probe(x, y);
}

void TForm1::PaintBox1MouseLeave(QObject*)
{
    // Leaving the picture ends any probe note still sounding.
    explorer_.EndProbeNote();
}

void TForm1::TrackBarMIDIDelayChange(QObject*)
{
    explorer_.SoundSettingsForEditing().ScanDelay = TrackBarMIDIDelay->Position();
    // The edit echoes the value read back from the settings, not the slider's position directly.
    EditMIDIDelay->SetText(IntToStr(explorer_.Sound().ScanDelay));
}

void TForm1::TrackBarInstrumentChange(QObject*)
{
    explorer_.SoundSettingsForEditing().Instrument = TrackBarInstrument->Position();
    EditInstrument->SetText(IntToStr(explorer_.Sound().Instrument));
    // Sent on every change event, also when the instrument stayed the same.
    explorer_.SendProgramChange();
}

void TForm1::ButtonQuietClick(QObject*)
{
    explorer_.AllNotesOff();
}

void TForm1::RadioGroupSustainClick(QObject*)
{
    // Item 0 is "N", so any other index turns sustain on.
    explorer_.SoundSettingsForEditing().Sustain = RadioGroupSustain->ItemIndex() != 0;
}

void TForm1::RadioGroupProbeClick(QObject*)
{
    explorer_.SoundSettingsForEditing().Probe = RadioGroupProbe->ItemIndex() != 0;
    // Switching the probe off also silences a probe note that is still sounding.
    if (!explorer_.Sound().Probe)
        explorer_.EndProbeNote();
}

void TForm1::EditMIDIDelayChange(QObject*)
{
    // The typed text is converted and clamped to the slider's range before it is stored; for
    // example, a value above `Max` is stored as `Max`, and the slider moves there.
    std::int32_t value = StrToInt(EditMIDIDelay->Text());
    explorer_.SoundSettingsForEditing().ScanDelay =
        std::clamp(value, TrackBarMIDIDelay->Min(), TrackBarMIDIDelay->Max());
    TrackBarMIDIDelay->SetPosition(explorer_.Sound().ScanDelay);
}

void TForm1::EditInstrumentChange(QObject*)
{
    std::int32_t value = StrToInt(EditInstrument->Text());
    // Same clamping as the delay edit, using the instrument slider's range.
    explorer_.SoundSettingsForEditing().Instrument =
        std::clamp(value, TrackBarInstrument->Min(), TrackBarInstrument->Max());
    TrackBarInstrument->SetPosition(explorer_.Sound().Instrument);
}

void TForm1::SweepProgress(std::int32_t percent)
{
    // The bar shows the sweep's progress as a percentage.
    ProgressBar1->SetPosition(percent);
}

void TForm1::SweepFinished(double maxHits, std::int64_t iterationCount)
{
    // The readouts are refreshed and the picture is repainted once at the end. The bar is then set
    // back to 0 for the next run.
    ShowReadOuts();
    sound_.Beep(1000, 50);
    explorer_.PaintPicture(PaintBox1->Canvas());
    ProgressBar1->SetPosition(0);
    Announce(QStringLiteral("Sweep finished: %1 iterations, maximum %2 hits")
                 .arg(NumberText(static_cast<double>(iterationCount)), NumberText(maxHits)));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Rows playing end as Stop ends them, so that no note is left sounding.
    StopPlaybacks();
    QWidget::closeEvent(event);
}
