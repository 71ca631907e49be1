#include "hit_notes.h"

#include <algorithm>
#include <cmath>

#include "color_schemes.h"
#include "grid_painter.h"
#include "paint_arithmetic.h"
#include "sound_state.h"

namespace {

std::int32_t runningPlaybacks = 0;
// Set by StopPlaybacks; every running playback sees it after its pump returns, and the last one
// to end clears it.
bool stopRequested = false;

enum class NoteStepForm { Playback, Probe };

void NoteStep(std::int32_t hits, NoteStepForm form)
{
    if (!SoundState.Sustain && SoundState.CurrentNote != SoundState.LastNote &&
        (form == NoteStepForm::Probe || hits != 0))
        SendNoteOff(SoundState.CurrentNote);
    if (hits == 0)
        return;
    SoundState.LastNote = SoundState.CurrentNote;
    SoundState.CurrentNote = NoteForHits(hits, ChaosModel.MaxHits);
    if (SoundState.CurrentNote != SoundState.LastNote)
        SendNoteOn(SoundState.CurrentNote);
}

}  // namespace

std::int32_t NoteForHits(std::int32_t hits, double maxHits)
{
    // Outside the documented domain (hits from 1 to maxHits, maxHits above 1) the note is pinned
    // to the scale: a maximum of 1 (no log range at all) or a count below 1 gives the lowest
    // note, a count above the maximum the highest.
    if (!(maxHits > 1.0) || hits < 1)
        return LowestNote;
    const std::int32_t b = ScaledLog(maxHits);
    if (b <= 0)
        return LowestNote;
    const std::int32_t a = ScaledLog(double(hits));
    // The same log scale as the "Log Blue to Red" colours. a <= 2148 (ln of the largest count x
    // 100), so a x 47 stays far inside 32 bits; an infinite maximum gives b = 0, handled above.
    const std::int32_t note = a * 47 / b + LowestNote;
    return std::clamp(note, LowestNote, HighestNote);
}

std::int32_t HitsAt(std::int32_t x, std::int32_t y)
{
    if (x < 0 || x >= PictureSize || y < 0 || y >= PictureSize)
        return 0;
    return ChaosModel.Cell(x, y);
}

bool PlayScanRow(ScanHost& host)
{
    if (runningPlaybacks >= MaxNestedPlaybacks)
        return false;
    struct Running {
        Running() { ++runningPlaybacks; }
        ~Running()
        {
            if (--runningPlaybacks == 0)
                stopRequested = false;
        }
    } running;

    // ScanRow, ScanDelay, Sustain, the grid and MaxHits are read at every use, never copied: the
    // pump below may run any handler, a nested playback or a sweep included, and this playback
    // carries on with whatever they left.
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        if (host.Picture != nullptr)
            host.Picture->SetPixel(x, SoundState.ScanRow, ColorWhite);
        if (host.ProcessMessages)
            host.ProcessMessages();
        if (stopRequested)
            break;
        if (host.Sleep)
            host.Sleep(SoundState.ScanDelay);
        NoteStep(HitsAt(x, SoundState.ScanRow), NoteStepForm::Playback);
    }
    SendNoteOff(SoundState.CurrentNote);
    ChaosModel.ColorScheme = std::string(PlaybackScheme);
    if (host.Picture != nullptr)
        PaintGrid(ChaosModel.ColorScheme, *host.Picture);
    AllNotesOff();
    return true;
}

std::int32_t RunningPlaybacks()
{
    return runningPlaybacks;
}

void StopPlaybacks()
{
    if (runningPlaybacks > 0)
        stopRequested = true;
}

void SoundProbe(std::int32_t x, std::int32_t y)
{
    if (!SoundState.Probe)
        return;
    NoteStep(HitsAt(x, y), NoteStepForm::Probe);
}
