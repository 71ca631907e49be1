#pragma once
// The main window: the picture on the left, the controls of the sweep, the read-outs, the colour
// schemes and the sound on the right, and the handlers that connect them to the engine, the
// painter and the sound.

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "announcer.h"
#include "edit_box.h"
#include "exploration.h"
#include "explorer.h"
#include "paint_box.h"
#include "pass_preview.h"
#include "radio_group.h"
#include "simple_controls.h"
#include "sweep.h"
#include "track_bar.h"
#include "vertex_marks.h"

class QTimer;
class SoundSystem;

class TForm1 : public QWidget, public SweepListener, private ExplorerListener {
public:
    // Builds the window and its controls at their initial values without running any handler,
    // then opens the sound's output.
    explicit TForm1(SoundSystem& sound, QWidget* owner = nullptr);
    ~TForm1() override;

    // The exploration the window shows and works on, and the sound it plays through.
    Explorer& Core() { return explorer_; }
    const Explorer& Core() const { return explorer_; }
    SoundSystem& Sound() { return sound_; }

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

    // Sound > Bands: how many bands a Shift+right click plays together (MinBands to MaxBands).
    std::int32_t Bands() const { return bands_; }
    void SetBands(std::int32_t bands);

    // How many rows are playing, one on top of another.
    int PlaybackDepth() const;
    // Ends every playing row at its current column (Sound > Stop Playback, Esc).
    void StopPlaybacks();

    // Everything the program's future depends on, as the window stands.
    Exploration CurrentExploration() const;
    // Puts the program where `exploration` was: the model, the generator, the sound settings,
    // every control and read-out, and the picture. Rows playing end first.
    void ShowExploration(const Exploration& exploration);

    // Vertices > a preset: what Reset does, then the preset's vertices placed with their marks,
    // then From and To moved to its distance.
    void PlacePreset(const struct VertexPreset& preset);
    // A colour item chosen by the program's menus (picture_painter.h): the radio group's own, or a
    // scheme by vertex, which leaves the radio group with no selection. The picture follows.
    void ChooseColorItem(int item);
    // The colours of the vertex slots changed (Vertices > Vertex Colours...): the picture follows
    // when it shows a scheme by vertex.
    void SetVertexPalette(const VertexPalette& palette);

    // View > Live Preview: while it is on, moving From shows, in place of the picture, what one
    // pass at From's multiplier would add to it (the state is not touched). The picture returns
    // when a drag ends, a second after the last other move, and before anything else is done to it.
    void SetLivePreview(bool on);
    bool LivePreview() const { return livePreview_; }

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The row player's side: its cursor on the picture, a row's end, and its clock.
    void CursorDrawn(std::int32_t x, std::int32_t row) override;
    void BandsCursorDrawn(std::int32_t x, std::int32_t bands) override;
    void RowEnded(std::int32_t clickedRow) override;
    void StartBands();
    void KeepBandsBackdrop();
    void AdvancePlayback();
    void SchedulePlayback();

    void BindLivePreview();
    void FromMoved(TTrackBar::UserMove move);
    void PaintPreview();
    void EndPreview();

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
    // The read-outs as the exploration holds them.
    void ShowReadOuts();

    SoundSystem& sound_;
    Explorer explorer_;
    VertexMarks marks_;
    // Wakes the row player when its next column is due.
    QTimer* playbackTimer_ = nullptr;

    std::int32_t bands_ = DefaultBands;
    // The picture as the bands' scan line found it, to put back each column it leaves.
    std::vector<TColor> bandsBackdrop_;
    std::int32_t bandsColumn_ = -1;

    bool livePreview_ = false;
    std::unique_ptr<PassPreview> preview_;
    bool previewDue_ = false;  // a preview is asked for; the latest From is the one painted
    QTimer* previewEnd_ = nullptr;

    QPointer<QWidget> focusBeforePicture_;
    QString cursorReadOut_;
    std::unique_ptr<Announcer> announcer_;
};

// The caption of the main window.
inline constexpr const char* MainWindowCaption = "Kelvarin - Brodwick - 10  September 2012";
