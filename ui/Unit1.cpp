#include "Unit1.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QRadioButton>

#include "audio_output.h"
#include "chaos_model.h"
#include "color_schemes.h"
#include "grid_painter.h"
#include "hit_notes.h"
#include "number_text.h"
#include "slider_scales.h"
#include "sound_state.h"

TForm1* Form1 = nullptr;

namespace {

// The scheme in use from start-up on. ChaosModel is constant-initialised, so this may run before
// or after any other unit's start-up code.
const bool ColorSchemeInitialised = [] {
    ChaosModel.ColorScheme = "Blue to Red";
    return true;
}();

// The window's blue-grey: red 160, green 175, blue 184.
const QColor WindowColor(RedOf(ColorWindowBackground), GreenOf(ColorWindowBackground), BlueOf(ColorWindowBackground));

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
    static const bool loaded = [] {
        const char* path = "/usr/share/wine/fonts/tahoma.ttf";
        return QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0;
    }();
    (void)loaded;
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

// A playback's wait between columns, during which the window still answers: a stop asked for
// then (Esc) ends the wait, and the playback, at once.
void WaitAnswering(std::int32_t milliseconds)
{
    constexpr auto slice = std::chrono::milliseconds(5);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        QCoreApplication::processEvents();
        const auto left = end - std::chrono::steady_clock::now();
        if (SoundState.StopRequested || left <= left.zero())
            return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, slice));
    }
}

TTrackBar* NewTrackBar(QWidget* parent, const SliderScale& scale)
{
    return new TTrackBar(parent, scale.Min, scale.Max, scale.Initial, scale.TickFrequency);
}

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

TForm1::TForm1(QWidget* owner) : QWidget(owner)
{
    CreateControls();
    SetTabOrder();
    BindHandlers();
    BindKeyboardAndAccessibility();
    BindTypedValues();
    // The window's first paint: the picture area in the window colour inside its frame.
    PaintBox1->Canvas().Refresh();
    OpenMidiOutput();
}

TForm1::~TForm1() = default;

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
    EditMIDIDelay = Place(new TEdit(GroupBox1, "130", true), "EditMIDIDelay", 84, 23, 49, 21);
    EditInstrument = Place(new TEdit(GroupBox1, "32", true), "EditInstrument", 84, 50, 49, 21);
    ButtonQuiet = Place(new TButton(GroupBox1, "Quiet"), "ButtonQuiet", 102, 92, 43, 29);
    RadioGroupSustain =
        Place(new TRadioGroup(GroupBox1, " Sustain ", {"N", "Y"}, 2, 0), "RadioGroupSustain", 16, 85, 73, 36);
    RadioGroupProbe =
        Place(new TRadioGroup(GroupBox1, " Probe ", {"N", "Y"}, 2, 0), "RadioGroupProbe", 220, 86, 77, 36);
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
    for (int i = 0; i < RadioGroupColor->Count(); ++i)
        chain.append(RadioGroupColor->Button(i));
    chain.append(
        {EditIterations, EditProbe, TrackBarMIDIDelay, TrackBarInstrument, EditMIDIDelay, EditInstrument, ButtonQuiet});
    for (TRadioGroup* group : {RadioGroupSustain, RadioGroupProbe})
        for (int i = 0; i < group->Count(); ++i)
            chain.append(group->Button(i));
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
    PaintBox1->Vertices = [] {
        std::vector<QPoint> vertices;
        for (std::int32_t i = 0; i < ChaosModel.VertexCount; ++i)
            vertices.emplace_back(ChaosModel.VertexX[std::size_t(i)], ChaosModel.VertexY[std::size_t(i)]);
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

void TForm1::PaintBox1MouseDown(QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button == Qt::LeftButton) {
        // With every vertex slot taken the click is ignored, mark and all.
        if (PlaceVertex(x, y)) {
            RememberMark(x, y);
            PaintBox1->Canvas().SetPixel(x, y, ColorBlack);
            PaintBox1->VerticesChanged();
        }
    } else if (button == Qt::RightButton) {
        // A right click beyond the deepest nesting is ignored altogether, row and all.
        if (RunningPlaybacks() >= MaxNestedPlaybacks)
            return;
        SoundState.ScanRow = y;
        ScanHost host;
        host.Picture = &PaintBox1->Canvas();
        host.ProcessMessages = [] { QCoreApplication::processEvents(); };
        host.Sleep = [](std::int32_t milliseconds) { WaitAnswering(milliseconds); };
        PlayScanRow(host);
        Announce(QStringLiteral("Row %1 played").arg(y));
        if (RunningPlaybacks() == 0 && closeRequested_) {
            closeRequested_ = false;
            // Posted, so the close happens in the event loop once this press has been handled.
            QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
        }
    }
}

int TForm1::PlaybackDepth() const
{
    return RunningPlaybacks();
}

void TForm1::FormPaint(QObject*)
{
    DrawFrame(PaintBox1->Canvas());
}

void TForm1::ButtonRunClick(QObject*)
{
    RunChaosGame(*this);
}

void TForm1::ButtonResetClick(QObject*)
{
    PaintBox1->Canvas().Refresh();
    ResetChaosGame();
    marks_.clear();
    PaintBox1->VerticesChanged();
    // The maximum box shows 0 although MaxHits is back at 1.
    shownIterations_ = 0;
    shownMaxHits_ = 0;
    EditIterations->SetText(IntToStr(0));
    EditMaxHits->SetText(IntToStr(0));
    ProgressBar1->SetPosition(0);
    DrawFrame(PaintBox1->Canvas());
}

void TForm1::TrackBarColorMultiplierChange(QObject*)
{
    ChaosModel.ColorMultiplier = TrackBarColorMultiplier->Position();
    EditColorScale->SetText(IntToStr(TrackBarColorMultiplier->Position()));
    // A drag raises many changes; the timer turns them into one repaint a second later.
    Timer1->SetEnabled(true);
}

// Dividing the exact position by the exact power of ten rounds once, to the nearest double.
void TForm1::TrackBarStepChange(QObject*)
{
    ChaosModel.DistanceStep = SliderSetting(DistanceStepSlider, TrackBarStep->Position());
    EditStep->SetText(DistanceText(ChaosModel.DistanceStep, 3));
}

void TForm1::TrackBarToChange(QObject*)
{
    ChaosModel.DistanceTo = SliderSetting(DistanceToSlider, TrackBarTo->Position());
    EditTo->SetText(DistanceText(ChaosModel.DistanceTo, 2));
}

void TForm1::TrackBarFromChange(QObject*)
{
    ChaosModel.DistanceFrom = SliderSetting(DistanceFromSlider, TrackBarFrom->Position());
    EditFrom->SetText(DistanceText(ChaosModel.DistanceFrom, 2));
}

void TForm1::RadioGroupColorClick(QObject*)
{
    int i = RadioGroupColor->ItemIndex();
    if (i >= 0 && i < SchemeCount)
        ChaosModel.ColorScheme = std::string(ColorSchemes[static_cast<std::size_t>(i)].Key);
    PaintGrid(ChaosModel.ColorScheme, PaintBox1->Canvas());
}

void TForm1::Timer1Timer(QObject*)
{
    PaintGrid(ChaosModel.ColorScheme, PaintBox1->Canvas());
    Timer1->SetEnabled(false);
}

void TForm1::PaintBox1MouseMove(QObject*, Qt::KeyboardModifiers, int x, int y)
{
    EditProbe->SetText(NumberText(HitsAt(x, y)));
    SoundProbe(x, y);
}

void TForm1::PaintBox1MouseLeave(QObject*)
{
    EndProbeNote();
}

void TForm1::TrackBarMIDIDelayChange(QObject*)
{
    SoundState.ScanDelay = TrackBarMIDIDelay->Position();
    EditMIDIDelay->SetText(IntToStr(SoundState.ScanDelay));
}

void TForm1::TrackBarInstrumentChange(QObject*)
{
    SoundState.Instrument = TrackBarInstrument->Position();
    EditInstrument->SetText(IntToStr(SoundState.Instrument));
    // Sent on every change event, also when the instrument stayed the same.
    SendProgramChange();
}

void TForm1::ButtonQuietClick(QObject*)
{
    AllNotesOff();
}

void TForm1::RadioGroupSustainClick(QObject*)
{
    SoundState.Sustain = RadioGroupSustain->ItemIndex() != 0;
}

void TForm1::RadioGroupProbeClick(QObject*)
{
    SoundState.Probe = RadioGroupProbe->ItemIndex() != 0;
    if (!SoundState.Probe)
        EndProbeNote();
}

void TForm1::EditMIDIDelayChange(QObject*)
{
    std::int32_t value = StrToInt(EditMIDIDelay->Text());
    SoundState.ScanDelay = std::clamp(value, TrackBarMIDIDelay->Min(), TrackBarMIDIDelay->Max());
    TrackBarMIDIDelay->SetPosition(SoundState.ScanDelay);
}

void TForm1::EditInstrumentChange(QObject*)
{
    std::int32_t value = StrToInt(EditInstrument->Text());
    SoundState.Instrument = std::clamp(value, TrackBarInstrument->Min(), TrackBarInstrument->Max());
    TrackBarInstrument->SetPosition(SoundState.Instrument);
}

void TForm1::SweepProgress(std::int32_t percent)
{
    ProgressBar1->SetPosition(percent);
}

void TForm1::SweepFinished(double maxHits, std::int64_t iterationCount)
{
    shownMaxHits_ = maxHits;
    shownIterations_ = static_cast<double>(iterationCount);
    EditMaxHits->SetText(NumberText(maxHits));
    EditIterations->SetText(NumberText(static_cast<double>(iterationCount)));
    Beep(1000, 50);
    PaintGrid(ChaosModel.ColorScheme, PaintBox1->Canvas());
    ProgressBar1->SetPosition(0);
    lastRange_ = QStringLiteral("%1 to %2 in steps of %3")
                     .arg(DistanceText(ChaosModel.DistanceFrom, 2), DistanceText(ChaosModel.DistanceTo, 2),
                          DistanceText(ChaosModel.DistanceStep, 3));
    Announce(QStringLiteral("Sweep finished: %1 iterations, maximum %2 hits")
                 .arg(NumberText(static_cast<double>(iterationCount)), NumberText(maxHits)));
}

bool TForm1::ReadyToClose()
{
    if (RunningPlaybacks() == 0)
        return true;
    // The window must outlive the playbacks on its stack: they end at their current column,
    // and the outermost one closes the window when it returns.
    closeRequested_ = true;
    StopPlaybacks();
    return false;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!ReadyToClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
