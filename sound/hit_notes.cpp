#include "hit_notes.h"

#include <algorithm>
#include <cmath>

#include "paint_arithmetic.h"

namespace {

enum class NoteStepForm { Playback, Probe };

void NoteStep(NoteVoice& voice, const SoundSettings& settings, double maxHits, std::int64_t hits, NoteStepForm form)
{
    if (!settings.Sustain && voice.CurrentNote != voice.LastNote && (form == NoteStepForm::Probe || hits != 0))
        SendNoteOff(voice, voice.CurrentNote);
    if (hits == 0)
        return;
    voice.LastNote = voice.CurrentNote;
    voice.CurrentNote = NoteForCount(hits, maxHits, settings.Pitch);
    if (voice.CurrentNote != voice.LastNote) {
        SendNoteOn(voice, voice.CurrentNote);
        // A row that strikes the probe's note again makes it the row's: the probe leaves it alone.
        if (form == NoteStepForm::Probe) {
            voice.ProbeNote = voice.CurrentNote;
        } else {
            voice.RowNote = voice.CurrentNote;
            if (voice.ProbeNote == voice.CurrentNote)
                voice.ProbeNote = NoProbeNote;
        }
    }
}

// A row's step in Hold and Strike Again (repeated_notes.h): the note memory moves on as in the
// designed step, but what sounds is decided by the note the row struck last and whether it still
// sounds (RowNote), so that no repeated note leaves a gap.
void RepeatingNoteStep(NoteVoice& voice, const SoundSettings& settings, double maxHits, std::int64_t hits)
{
    if (hits == 0)
        return;
    const std::int32_t note = NoteForCount(hits, maxHits, settings.Pitch);
    voice.LastNote = voice.CurrentNote;
    voice.CurrentNote = note;
    const bool repeated = voice.RowNote == note;
    if (repeated && settings.Repeats == RepeatedNotes::Hold)
        return;
    if (voice.RowNote != NoRowNote && (repeated || !settings.Sustain))
        SendNoteOff(voice, voice.RowNote);
    SendNoteOn(voice, note);
    voice.RowNote = note;
    if (voice.ProbeNote == note)
        voice.ProbeNote = NoProbeNote;
}

}  // namespace

namespace {

std::int32_t NoteInRange(std::int64_t hits, double maxHits, std::int32_t low, std::int32_t high)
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
    // The same log scale as the "Log Blue to Red" colours. a <= 4366 (ln of the largest 64-bit
    // count x 100; a cell's count reaches only 2148) and high - low <= 127, so the product stays
    // far inside 32 bits; an infinite maximum gives b = 0, handled above.
    const std::int32_t note = a * (high - low) / b + low;
    return std::clamp(note, low, high);
}

}  // namespace

std::int32_t NoteForCount(std::int64_t hits, double maxHits, const PitchMapping& mapping)
{
    return NoteOnScale(NoteInRange(hits, maxHits, mapping.LowestNote, mapping.HighestNote), mapping);
}

std::int32_t NoteForHits(std::int32_t hits, double maxHits, const PitchMapping& mapping)
{
    return NoteForCount(hits, maxHits, mapping);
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

void PlayColumn(NoteVoice& voice, const SoundSettings& settings, const TChaosModel& model, std::int32_t x)
{
    PlayCount(voice, settings, HitsAt(model, x, voice.ScanRow), model.MaxHits);
}

void PlayCount(NoteVoice& voice, const SoundSettings& settings, std::int64_t hits, double maxHits)
{
    if (settings.Repeats == RepeatedNotes::AsDesigned)
        NoteStep(voice, settings, maxHits, hits, NoteStepForm::Playback);
    else
        RepeatingNoteStep(voice, settings, maxHits, hits);
}

void SoundProbe(NoteVoice& voice, const SoundSettings& settings, const TChaosModel& model, std::int32_t x,
                std::int32_t y)
{
    if (!settings.Probe)
        return;
    NoteStep(voice, settings, model.MaxHits, HitsAt(model, x, y), NoteStepForm::Probe);
    // A pointer beyond the picture (the picture holds it while a button is down) has left it.
    if (x < 0 || x >= PictureSize || y < 0 || y >= PictureSize)
        EndProbeNote(voice);
}

void EndProbeNote(NoteVoice& voice)
{
    if (voice.ProbeNote != NoProbeNote)
        SendNoteOff(voice, voice.ProbeNote);
}
