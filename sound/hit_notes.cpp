#include "hit_notes.h"

#include <algorithm>
#include <cmath>

#include "color_schemes.h"
#include "grid_painter.h"
#include "paint_arithmetic.h"
#include "sound_state.h"

namespace {

enum class NoteStepForm { Playback, Probe };

void NoteStep(TSoundState& state, const TChaosModel& model, std::int32_t hits, NoteStepForm form)
{
    if (!state.Sustain && state.CurrentNote != state.LastNote && (form == NoteStepForm::Probe || hits != 0))
        SendNoteOff(state, state.CurrentNote);
    if (hits == 0)
        return;
    state.LastNote = state.CurrentNote;
    state.CurrentNote = NoteForHits(hits, model.MaxHits, state.Pitch);
    if (state.CurrentNote != state.LastNote) {
        SendNoteOn(state, state.CurrentNote);
        // A row that strikes the probe's note again makes it the row's: the probe leaves it alone.
        if (form == NoteStepForm::Probe)
            state.ProbeNote = state.CurrentNote;
        else if (state.ProbeNote == state.CurrentNote)
            state.ProbeNote = NoProbeNote;
    }
}

}  // namespace

namespace {

std::int32_t NoteInRange(std::int32_t hits, double maxHits, std::int32_t low, std::int32_t high)
{
    // Outside the documented domain (hits from 1 to maxHits, maxHits above 1) the note is pinned
    // to the range: a maximum of 1 (no log range at all) or a count below 1 gives the lowest
    // note, a count above the maximum the highest.
    if (!(maxHits > 1.0) || hits < 1)
        return low;
    const std::int32_t b = ScaledLog(maxHits);
    if (b <= 0)
        return low;
    const std::int32_t a = ScaledLog(double(hits));
    // The same log scale as the "Log Blue to Red" colours. a <= 2148 (ln of the largest count x
    // 100) and high - low <= 127, so the product stays far inside 32 bits; an infinite maximum
    // gives b = 0, handled above.
    const std::int32_t note = a * (high - low) / b + low;
    return std::clamp(note, low, high);
}

}  // namespace

std::int32_t NoteForHits(std::int32_t hits, double maxHits, const PitchMapping& mapping)
{
    return NoteOnScale(NoteInRange(hits, maxHits, mapping.LowestNote, mapping.HighestNote), mapping);
}

std::int32_t NoteForHits(std::int32_t hits, double maxHits)
{
    return NoteForHits(hits, maxHits, PitchMapping{});
}

std::int32_t HitsAt(const TChaosModel& model, std::int32_t x, std::int32_t y)
{
    if (x < 0 || x >= PictureSize || y < 0 || y >= PictureSize)
        return 0;
    return model.Cell(x, y);
}

bool PlayScanRow(TSoundState& state, TChaosModel& model, ScanHost& host)
{
    if (state.RunningPlaybacks >= MaxNestedPlaybacks)
        return false;
    // Counted also when a handler throws out of the pump; the last playback to end clears a stop.
    struct Running {
        TSoundState& State;
        explicit Running(TSoundState& s) : State(s) { ++State.RunningPlaybacks; }
        ~Running()
        {
            if (--State.RunningPlaybacks == 0)
                State.StopRequested = false;
        }
    } running(state);

    // The instrument again, for a synthesizer that was connected or reset since the port opened.
    SendProgramChange(state);
    // ScanRow, ScanDelay, Sustain, the grid and MaxHits are read at every use, never copied: the
    // pump below may run any handler, a nested playback or a sweep included, and this playback
    // carries on with whatever they left.
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        if (host.Picture != nullptr)
            host.Picture->SetPixel(x, state.ScanRow, ColorWhite);
        if (host.ProcessMessages)
            host.ProcessMessages();
        if (state.StopRequested)
            break;
        if (host.Sleep)
            host.Sleep(state.ScanDelay);
        // A stop asked for during the wait comes before the column's note: none sounds after it.
        if (state.StopRequested)
            break;
        NoteStep(state, model, HitsAt(model, x, state.ScanRow), NoteStepForm::Playback);
    }
    SendNoteOff(state, state.CurrentNote);
    model.ColorScheme = std::string(PlaybackScheme);
    if (host.Picture != nullptr)
        PaintGrid(model, model.ColorScheme, *host.Picture);
    AllNotesOff(state);
    return true;
}

void StopPlaybacks(TSoundState& state)
{
    if (state.RunningPlaybacks > 0)
        state.StopRequested = true;
}

void SoundProbe(TSoundState& state, const TChaosModel& model, std::int32_t x, std::int32_t y)
{
    if (!state.Probe)
        return;
    NoteStep(state, model, HitsAt(model, x, y), NoteStepForm::Probe);
    // A pointer beyond the picture (the picture holds it while a button is down) has left it.
    if (x < 0 || x >= PictureSize || y < 0 || y >= PictureSize)
        EndProbeNote(state);
}

void EndProbeNote(TSoundState& state)
{
    if (state.ProbeNote != NoProbeNote)
        SendNoteOff(state, state.ProbeNote);
}

std::int32_t HitsAt(std::int32_t x, std::int32_t y)
{
    return HitsAt(ChaosModel, x, y);
}

bool PlayScanRow(ScanHost& host)
{
    return PlayScanRow(SoundState, ChaosModel, host);
}

void StopPlaybacks()
{
    StopPlaybacks(SoundState);
}

void SoundProbe(std::int32_t x, std::int32_t y)
{
    SoundProbe(SoundState, ChaosModel, x, y);
}

void EndProbeNote()
{
    EndProbeNote(SoundState);
}

std::int32_t RunningPlaybacks()
{
    return SoundState.RunningPlaybacks;
}
