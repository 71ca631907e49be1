/*
 * Routes the window's actions to the model, crediting, painting and sound functions, all acting on
 * one Exploration held by state_. The player is built with voice_, state_'s Sound and Model, and
 * the explorer itself. Its cursor and row callbacks come back here and go on to listener_ when one
 * is set. Every run wraps the caller's listener in RunReports, so the read-outs and lastRange_ are
 * settled before the caller hears SweepFinished.
 */
#include "explorer.h"

#include <cstdio>
#include <vector>

#include "color_schemes.h"
#include "grid_painter.h"
#include "hit_notes.h"
#include "picture_midi.h"
#include "random.h"
#include "row_export.h"
#include "slider_scales.h"

namespace {

// The start-up state takes the first entry of ColorSchemes as its scheme and RandomStateAtLoad as
// its generator; every other field keeps its default.
std::unique_ptr<Exploration> StartUpState()
{
    auto state = std::make_unique<Exploration>();
    state->Model.ColorScheme = std::string(ColorSchemes[0].Key);
    state->Generator = RandomStateAtLoad;
    return state;
}

// Fixed decimals, so Decimal(2.0, 2) gives "2.00"; snprintf truncates rather than writing past the
// 32 bytes.
std::string Decimal(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Passes a sweep's reports on, with the explorer's read-outs settled before the last one.
class RunReports : public SweepListener {
public:
    RunReports(SweepListener& outer, std::function<void(double, std::int64_t)> ended)
        : outer_(outer), ended_(std::move(ended))
    {}
    void SweepProgress(std::int32_t percent) override { outer_.SweepProgress(percent); }
    // ended_ runs first, so an outer listener that reads the explorer on SweepFinished already
    // sees this run's maximum, count and range text.
    void SweepFinished(double maxHits, std::int64_t iterationCount) override
    {
        ended_(maxHits, iterationCount);
        outer_.SweepFinished(maxHits, iterationCount);
    }
    bool WantsEachPass() const override { return outer_.WantsEachPass(); }
    void PassFinished(const TChaosModel& model) override { outer_.PassFinished(model); }

private:
    SweepListener& outer_;
    std::function<void(double, std::int64_t)> ended_;
};

}  // namespace

Explorer::Explorer() : state_(StartUpState()), player_(voice_, state_->Sound, state_->Model, *this) {}

Explorer::Explorer(const Exploration& state)
    : state_(std::make_unique<Exploration>(state)), player_(voice_, state_->Sound, state_->Model, *this)
{}

Explorer::~Explorer() = default;

// Playback stops before the state is overwritten. The copy is assigned into the existing object,
// so the Sound and Model handed to player_ remain the ones in use. Clearing lastRange_ drops the
// range text of the replaced run.
void Explorer::Restore(const Exploration& state)
{
    player_.Stop();
    *state_ = state;
    lastRange_.clear();
}

bool Explorer::Place(std::int32_t x, std::int32_t y)
{
    return PlaceVertex(state_->Model, x, y);
}

bool Explorer::Undo()
{
    return UndoLastVertex(state_->Model);
}

// Credits are cleared with the hits, so no cell keeps credits for hits that are gone.
void Explorer::Reset()
{
    ResetChaosGame(state_->Model);
    state_->Credits.Clear();
    // The read-outs show 0 although MaxHits is back at 1.
    state_->View.ShownIterations = 0;
    state_->View.ShownMaxHits = 0;
}

void Explorer::PlacePreset(const VertexPreset& preset)
{
    ApplyVertexPreset(state_->Model, preset);
    state_->Credits.Clear();
    state_->View.ShownIterations = 0;
    state_->View.ShownMaxHits = 0;
}

void Explorer::SetFromPosition(std::int32_t position)
{
    // Dividing the exact position by the exact power of ten rounds once, to the nearest double.
    state_->Model.DistanceFrom = SliderSetting(DistanceFromSlider, position);
}

void Explorer::SetToPosition(std::int32_t position)
{
    state_->Model.DistanceTo = SliderSetting(DistanceToSlider, position);
}

void Explorer::SetStepPosition(std::int32_t position)
{
    state_->Model.DistanceStep = SliderSetting(DistanceStepSlider, position);
}

void Explorer::RunEnded(double maxHits, std::int64_t iterationCount)
{
    const TChaosModel& model = state_->Model;
    state_->View.ShownMaxHits = maxHits;
    state_->View.ShownIterations = static_cast<double>(iterationCount);
    lastRange_ = Decimal(model.DistanceFrom, DistanceFromSlider.Decimals) + " to " +
                 Decimal(model.DistanceTo, DistanceToSlider.Decimals) + " in steps of " +
                 Decimal(model.DistanceStep, DistanceStepSlider.Decimals);
}

// Run uses the default thread count and records Quality 1. RunAtQuality records the quality it was
// given instead.
void Explorer::Run(SweepListener& listener)
{
    RunReports reports(listener, [this](double maxHits, std::int64_t count) { RunEnded(maxHits, count); });
    RunChaosGame(state_->Model, state_->Generator, reports, DefaultSweepThreads(), state_->Credits);
    state_->Quality = 1;
}

void Explorer::RunAtQuality(SweepListener& listener, std::int32_t quality, PosterGrid* poster)
{
    RunReports reports(listener, [this](double maxHits, std::int64_t count) { RunEnded(maxHits, count); });
    RunChaosGameAtQuality(state_->Model, state_->Generator, reports, quality, state_->Credits, poster);
    state_->Quality = quality;
}

// The sweep has already changed the model, generator and credits by the time Finish reports
// whether the movie was written.
bool Explorer::RecordMovie(MovieWriter& writer, MovieMode mode, SweepListener& progress)
{
    RunReports reports(progress, [this](double maxHits, std::int64_t count) { RunEnded(maxHits, count); });
    SweepMovie movie(writer, mode, state_->Model, state_->Credits, state_->Palette);
    RecordSweep(state_->Model, state_->Generator, movie, reports, state_->Credits);
    state_->Quality = 1;
    return movie.Finish();
}

// Items outside 0 to ColorItemCount - 1 change nothing.
void Explorer::ChooseColorItem(std::int32_t item)
{
    if (item < 0 || item >= ColorItemCount)
        return;
    state_->View.ColorItem = item;
    state_->Model.ColorScheme = std::string(ColorItemScheme(item));
}

// A key that no colour item matches still becomes the scheme, while the colour item shown stays as
// it was.
void Explorer::SetScheme(const std::string& key)
{
    state_->Model.ColorScheme = key;
    if (const std::int32_t item = ColorItemOf(key); item >= 0)
        state_->View.ColorItem = item;
}

void Explorer::SetVertexColor(std::int32_t slot, TColor color)
{
    if (slot >= 0 && slot < VertexSlots)
        state_->Palette[std::size_t(slot)] = color;
}

// Cells are indexed x * PictureSize + y. The strict comparison keeps the lowest-numbered vertex on
// a tie. The result is -1 outside the picture or where no vertex has a credit.
std::int32_t Explorer::MostCreditedVertex(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || x >= PictureSize || y < 0 || y >= PictureSize)
        return -1;
    const std::int32_t cell = x * PictureSize + y;
    std::int32_t most = -1;
    std::uint32_t largest = 0;
    for (std::int32_t v = 0; v < state_->Credits.Vertices(); ++v)
        if (const std::uint32_t credit = state_->Credits.Credit(v, cell); credit > largest) {
            largest = credit;
            most = v;
        }
    return most;
}

// Sums every vertex's credits per cell, then reports whether any cell's hit count exceeds that
// sum; for example, 5 hits against 3 credited gives true.
bool Explorer::HasUncreditedHits() const
{
    std::vector<std::uint32_t> credited(CellCount, 0);
    state_->Credits.AddTotals(credited.data());
    for (std::int32_t cell = 0; cell < CellCount; ++cell)
        if (static_cast<std::uint32_t>(state_->Model.HitGrid[std::size_t(cell)]) > credited[std::size_t(cell)])
            return true;
    return false;
}

void Explorer::PaintPicture(PixelSink& sink) const
{
    ::PaintPicture(state_->Model, state_->Credits, state_->Palette, state_->Model.ColorScheme, sink);
}

// Before any iteration the picture shows only the placed vertices in black, inside the frame.
void Explorer::ShowState(PixelSink& sink) const
{
    const TChaosModel& model = state_->Model;
    if (model.IterationCount > 0) {
        PaintPicture(sink);
        return;
    }
    for (std::int32_t i = 0; i < model.VertexCount; ++i)
        sink.SetPixel(model.VertexX[std::size_t(i)], model.VertexY[std::size_t(i)], ColorBlack);
    DrawFrame(sink);
}

void Explorer::Probe(std::int32_t x, std::int32_t y)
{
    SoundProbe(voice_, state_->Sound, state_->Model, x, y);
}

void Explorer::EndProbeNote()
{
    ::EndProbeNote(voice_);
}

// The voice gets the program change first, then the player's bands.
void Explorer::SendProgramChange()
{
    ::SendProgramChange(voice_, state_->Sound);
    player_.ProgramChangeBands();
}

// The probe voice is silenced first, then the player's bands.
void Explorer::AllNotesOff()
{
    ::AllNotesOff(voice_, state_->Sound.Pitch);
    player_.QuietBands();
}

bool Explorer::RowAsMidiFile(std::int32_t row, std::string& midi, std::string& error) const
{
    return RowAsStandardMidiFile(state_->Model, row, state_->Sound, midi, error);
}

bool Explorer::PictureAsMidiFile(std::int32_t bands, std::string& midi, std::string& error) const
{
    return PictureAsStandardMidiFile(state_->Model, bands, state_->Sound, midi, error);
}

void Explorer::BandsCursorDrawn(std::int32_t x, std::int32_t bands)
{
    if (listener_ != nullptr)
        listener_->BandsCursorDrawn(x, bands);
}

void Explorer::CursorDrawn(std::int32_t x, std::int32_t row)
{
    if (listener_ != nullptr)
        listener_->CursorDrawn(x, row);
}

// Only the scheme switches to PlaybackScheme; View.ColorItem is left unchanged, so the menu keeps
// showing the user's choice.
void Explorer::RowEnded(std::int32_t clickedRow)
{
    // The scheme changes, the colour item shown does not.
    state_->Model.ColorScheme = std::string(PlaybackScheme);
    if (listener_ != nullptr)
        listener_->RowEnded(clickedRow);
}
