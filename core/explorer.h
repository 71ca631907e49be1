#pragma once
// One exploration and everything done to it, without a window: the model, the generator, the
// sound settings and note memory, the read-outs, and the operations both front ends offer (the
// window and chaosgame-render): place, undo, presets, reset, run, the colour settings, save and
// restore, the picture a state shows, a row played or exported, a sweep recorded as a movie.

#include <cstdint>
#include <memory>
#include <string>

#include "exploration.h"
#include "movie_writer.h"
#include "note_voice.h"
#include "picture_painter.h"
#include "pixel_sink.h"
#include "poster_grid.h"
#include "row_player.h"
#include "sweep.h"
#include "sweep_movie.h"
#include "vertex_presets.h"
#include "vertex_rules.h"

// What a front end shows of the rows being played.
class ExplorerListener {
public:
    virtual ~ExplorerListener() = default;
    // The white cursor of a playing row has reached (x, row).
    virtual void CursorDrawn(std::int32_t x, std::int32_t row) = 0;
    // The cursor of the bands playing together has reached column x.
    virtual void BandsCursorDrawn(std::int32_t /*x*/, std::int32_t /*bands*/) {}
    // A row has ended and the scheme is the playback scheme: time to repaint.
    virtual void RowEnded(std::int32_t clickedRow) = 0;
};

class Explorer : private RowPlayerListener {
public:
    // The state at start-up: no vertex, the sliders at their start-up positions, "Blue to Red",
    // the generator as the program loads it, the sound settings' defaults.
    Explorer();
    // The state of an exploration, opened or copied.
    explicit Explorer(const Exploration& state);
    ~Explorer() override;
    Explorer(const Explorer&) = delete;
    Explorer& operator=(const Explorer&) = delete;

    const Exploration& State() const { return *state_; }
    const TChaosModel& Model() const { return state_->Model; }
    std::uint64_t Generator() const { return state_->Generator; }
    const SoundSettings& Sound() const { return state_->Sound; }
    const ExplorationView& View() const { return state_->View; }
    // The range of the last sweep in words ("0.50 to 0.60 in steps of 0.001"); empty before one.
    const std::string& LastRange() const { return lastRange_; }

    // Puts the exploration in place of the current state. Rows playing end first, as Stop ends
    // them; the note memory carries over, as it does across every playback.
    void Restore(const Exploration& state);

    // A left click: false, changing nothing, when every vertex slot is taken.
    bool Place(std::int32_t x, std::int32_t y);
    // False, changing nothing, without a vertex.
    bool Undo();
    // "Reset": point, statistics, vertices and grid; the read-outs show 0.
    void Reset();
    // Reset, the preset's vertices, From and To at its distance.
    void PlacePreset(const VertexPreset& preset);

    // The sweep sliders, by position (SliderSetting), and the rule.
    void SetFromPosition(std::int32_t position);
    void SetToPosition(std::int32_t position);
    void SetStepPosition(std::int32_t position);
    void SetRule(VertexRule rule) { state_->Model.Rule = rule; }
    // "Run": the sweep, reported to `listener`; the read-outs take its result before
    // SweepFinished reaches the listener.
    void Run(SweepListener& listener);
    // "Run" with `quality` x 100,000 iterations per pass (1 to MostQuality), every hit also counted
    // in `poster` when one is given; the state records the quality.
    void RunAtQuality(SweepListener& listener, std::int32_t quality, PosterGrid* poster);

    // The colour item chosen (its scheme is used from now on; 0 to ColorItemCount - 1, others
    // change nothing), the scheme alone (any key of picture_painter.h, from the command line), and
    // the colour multiplier.
    void ChooseColorItem(std::int32_t item);
    void SetScheme(const std::string& key);
    void SetColorMultiplier(std::int32_t multiplier) { state_->Model.ColorMultiplier = multiplier; }

    // The colours of the schemes by vertex: one slot's, or all of them. Past hits take the new
    // colours too.
    const VertexCredits& Credits() const { return state_->Credits; }
    const VertexPalette& Palette() const { return state_->Palette; }
    void SetVertexColor(std::int32_t slot, TColor color);
    void SetPalette(const VertexPalette& palette) { state_->Palette = palette; }
    // The vertex with the most hits of cell (x, y) credited to it (the lowest slot of those tied),
    // or -1 when no hit of the cell is credited; (x, y) outside the picture gives -1.
    std::int32_t MostCreditedVertex(std::int32_t x, std::int32_t y) const;
    // Whether some hits have no vertex: they came before credits were kept (an exploration from a
    // file of the first version), and the schemes by vertex paint them grey.
    bool HasUncreditedHits() const;

    // The picture in the current scheme with its frame (after a sweep, a playback, a scheme change).
    void PaintPicture(PixelSink& sink) const;
    // The picture the state shows when it is opened, drawn on a cleared picture: the painted grid
    // once a sweep has run since the last Reset, otherwise a black mark for each vertex; the frame
    // in both.
    void ShowState(PixelSink& sink) const;

    // The sound settings, as the controls and menus set them.
    SoundSettings& SoundSettingsForEditing() { return state_->Sound; }

    // The notes: where they leave (null: nowhere), the probe, the rows.
    void AttachWire(MidiWire* wire) { voice_.Wire = wire; }
    NoteVoice& Voice() { return voice_; }
    const NoteVoice& Voice() const { return voice_; }
    void Probe(std::int32_t x, std::int32_t y);
    void EndProbeNote();
    void SendProgramChange();
    // Quiet: AllNotesOff on channel 1, and on the bands' channels while bands play.
    void AllNotesOff();
    // Rows played in real time; the front end's clock drives the player.
    RowPlayer& Player() { return player_; }
    const RowPlayer& Player() const { return player_; }
    void SetListener(ExplorerListener* listener) { listener_ = listener; }

    // Row `row` played with the current settings as a Standard MIDI File.
    bool RowAsMidiFile(std::int32_t row, std::string& midi, std::string& error) const;
    // The picture's `bands` bands (1 to 15) played together with the current settings, as a
    // format-1 Standard MIDI File of a track per band (picture_midi.h). Played live, they are
    // Player().StartBands(bands, now).
    bool PictureAsMidiFile(std::int32_t bands, std::string& midi, std::string& error) const;
    // "Run"'s sweep, recorded frame by frame into `writer`; the state then holds the sweep's
    // result, as after Run. False when a frame could not be recorded.
    bool RecordMovie(MovieWriter& writer, MovieMode mode, SweepListener& progress);

private:
    void CursorDrawn(std::int32_t x, std::int32_t row) override;
    void BandsCursorDrawn(std::int32_t x, std::int32_t bands) override;
    void RowEnded(std::int32_t clickedRow) override;
    void RunEnded(double maxHits, std::int64_t iterationCount);

    std::unique_ptr<Exploration> state_;  // a megabyte: on the heap
    std::string lastRange_;
    NoteVoice voice_;
    ExplorerListener* listener_ = nullptr;
    RowPlayer player_;
};
