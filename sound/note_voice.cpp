/*
 * Every note leaves through Send, which puts the voice's channel into the status and sends nothing
 * without a wire. SendNoteOff also forgets the probe or row note it silences, so AllNotesOff
 * clears both.
 */
#include "note_voice.h"

#include <algorithm>

namespace {

void Send(NoteVoice& voice, std::uint8_t status, std::int32_t data1)
{
    if (voice.Wire != nullptr)
        voice.Wire->Send(std::uint8_t(status | (voice.Channel & 0x0F)), std::uint8_t(data1));
}

}  // namespace

void SendProgramChange(NoteVoice& voice, const SoundSettings& settings)
{
    Send(voice, StatusProgramChange, settings.Instrument);
}

void SendNoteOn(NoteVoice& voice, std::int32_t note)
{
    Send(voice, StatusNoteOn, note);
}

void SendNoteOff(NoteVoice& voice, std::int32_t note)
{
    Send(voice, StatusNoteOff, note);
    // The comparison uses the low 8 bits, as sent: note 316 (0x13C) turns off 60 and so clears a
    // ProbeNote of 60.
    if (voice.ProbeNote == std::int32_t(std::uint8_t(note)))
        voice.ProbeNote = NoProbeNote;
    if (voice.RowNote == std::int32_t(std::uint8_t(note)))
        voice.RowNote = NoRowNote;
}

void AllNotesOff(NoteVoice& voice, const PitchMapping& pitch)
{
    // Notes above 99 are left alone unless the pitch range reaches them: with the default range
    // no computed note does.
    const std::int32_t highest = std::clamp<std::int32_t>(pitch.HighestNote, 99, HighestMidiNote);
    for (std::int32_t note = 0; note <= highest; ++note)
        SendNoteOff(voice, note);
}
