#pragma once
// The main window: the picture on the left, the controls of the sweep, the read-outs, the colour
// schemes and the sound on the right, and the handlers that connect them to the engine, the
// painter and the sound.

#include <cstdint>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "edit_box.h"
#include "exploration.h"
#include "paint_box.h"
#include "radio_group.h"
#include "simple_controls.h"
#include "sweep.h"
#include "track_bar.h"

class TForm1 : public QWidget, public SweepListener {
public:
    // Builds the window and its controls at their initial values without running any handler,
    // then opens the MIDI output.
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // The controls, owned by the window.
    TPaintBox* PaintBox1;
    TButton* ButtonRun;
    TButton* ButtonReset;
    TTrackBar* TrackBarColorMultiplier;
    TEdit* EditMaxHits;
    TEdit* EditColorScale;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TTrackBar* TrackBarFrom;
    TTrackBar* TrackBarTo;
    TTrackBar* TrackBarStep;
    TLabel* Label4;
    TEdit* EditFrom;
    TEdit* EditTo;
    TEdit* EditStep;
    TLabel* Label5;
    TRadioGroup* RadioGroupColor;
    TLabel* Label6;
    TLabel* Label7;
    TEdit* EditIterations;
    TProgressBar* ProgressBar1;
    TTimer* Timer1;
    TEdit* EditProbe;
    TLabel* Label8;
    TGroupBox* GroupBox1;
    TTrackBar* TrackBarMIDIDelay;
    TTrackBar* TrackBarInstrument;
    TEdit* EditMIDIDelay;
    TEdit* EditInstrument;
    TLabel* Label10;
    TLabel* Label11;
    TButton* ButtonQuiet;
    TRadioGroup* RadioGroupSustain;
    TRadioGroup* RadioGroupProbe;

    // The handlers.
    void PaintBox1MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void FormPaint(QObject* sender);
    void ButtonRunClick(QObject* sender);
    void ButtonResetClick(QObject* sender);
    void TrackBarColorMultiplierChange(QObject* sender);
    void TrackBarStepChange(QObject* sender);
    void TrackBarToChange(QObject* sender);
    void TrackBarFromChange(QObject* sender);
    void RadioGroupColorClick(QObject* sender);
    void Timer1Timer(QObject* sender);
    void PaintBox1MouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    void PaintBox1MouseLeave(QObject* sender);
    void TrackBarMIDIDelayChange(QObject* sender);
    void TrackBarInstrumentChange(QObject* sender);
    void ButtonQuietClick(QObject* sender);
    void RadioGroupSustainClick(QObject* sender);
    void RadioGroupProbeClick(QObject* sender);
    void EditMIDIDelayChange(QObject* sender);
    void EditInstrumentChange(QObject* sender);

    // The engine's reports during "Run".
    void SweepProgress(std::int32_t percent) override;
    void SweepFinished(double maxHits, std::int64_t iterationCount) override;

    // How many scan-line playbacks are under way, nested ones counted.
    int PlaybackDepth() const;

    // Everything the program's future depends on, as the window stands.
    Exploration CurrentExploration() const;
    // Puts the program where `exploration` was: the model, the generator, the sound settings,
    // every control and read-out, and the picture. The caller makes sure no playback is running.
    void ShowExploration(const Exploration& exploration);

    // Vertices > a preset: what Reset does, then the preset's vertices placed as left clicks
    // would place them, then From and To moved to its distance.
    void PlacePreset(const struct VertexPreset& preset);
    // Vertices > Undo Last Vertex: the last vertex goes, and its mark with it while it is still on
    // the picture. Nothing without a vertex.
    void UndoLastVertexClick();

    // F6: the focus into the picture, for exploring it from the keyboard, and back to the control
    // that had it.
    void ToggleKeyboardExploration();
    // What a screen reader is told about the picture: its state in one sentence, and what lies
    // under the keyboard cursor ("x 120, y 340: 1,234 hits, note 61").
    QString PictureDescription() const;
    QString CursorReadOut() const { return cursorReadOut_; }
    // Tells a screen reader something the user did not cause directly (a sweep's end, a row's).
    void Announce(const QString& message);
    QString LastAnnouncement() const;

    // Whether a close may go ahead now. When playbacks are running they are asked to end and the
    // window that holds this form is closed once the outermost one has returned.
    bool ReadyToClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void SetTabOrder();
    void BindHandlers();
    void BindKeyboardAndAccessibility();
    void BindTypedValues();
    // A typed setting applied to its slider at the nearest position within its range; text that
    // is not a number is put back to the slider's value, with a word to the user.
    void ApplyTypedSetting(TEdit* box, TTrackBar* slider, const struct SliderScale& scale);
    // The Delay and Instrument boxes: the box's change handler, then the box shows what it became.
    void ApplyTypedSound(TEdit* box, TTrackBar* slider, void (TForm1::*change)(QObject*));
    void PictureEscape();
    void CursorMoved(int x, int y);
    void RememberMark(int x, int y);

    // A playback lets the event loop run between its columns, where a close request may arrive;
    // the window must outlive the playback, so the request ends the playbacks and is carried out
    // when the outermost one has returned.
    bool closeRequested_ = false;
    // What the Iterations and Max Hits boxes were last given; Reset shows 0 although MaxHits is 1.
    double shownIterations_ = 0;
    double shownMaxHits_ = 0;

    // The vertex marks on the picture, by vertex: where, the colour each covered, and the
    // picture's repaint count when it was drawn (a later whole repaint has taken it away).
    struct Mark {
        int X, Y;
        TColor Covered;
        std::uint64_t Repaint;
    };
    std::vector<Mark> marks_;

    QPointer<QWidget> focusBeforePicture_;
    QString cursorReadOut_;
    QLabel* announcer_ = nullptr;
    // The range of the last sweep, for the picture's description; empty before the first.
    QString lastRange_;
};

// The one main window; null until the entry creates it.
extern TForm1* Form1;

// The caption of the main window.
inline constexpr const char* MainWindowCaption = "Kelvarin - Brodwick - 10  September 2012";
