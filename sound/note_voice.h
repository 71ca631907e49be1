#pragma once
// The notes of one exploration as they leave for the output: the note memory that carries over
// from one playback or probe move to the next, the row being played, and the operations through
// which every note is sent.

#include <cstdint>

#include "midi_wire.h"
#include "sound_settings.h"

// ProbeNote when no note of the probe's is sounding.
inline constexpr std::int32_t NoProbeNote = -1;
// RowNote when the note a row struck last no longer sounds.
inline constexpr std::int32_t NoRowNote = -1;

struct NoteVoice {
    MidiWire* Wire = nullptr;              // null: nothing is sent
    std::int32_t CurrentNote = 0;          // the note computed most recently
    std::int32_t LastNote = 0;             // what CurrentNote held before its latest computation
    std::int32_t ProbeNote = NoProbeNote;  // the note the probe last started, while it sounds
    std::int32_t ScanRow = 0;              // picture row of the playback, read at every use
    std::int32_t RowNote = NoRowNote;      // the note a row struck last, while it sounds
    std::uint8_t Channel = 0;              // MIDI channel of every message, 0 to 15
};

void SendProgramChange(NoteVoice& voice, const SoundSettings& settings);
void SendNoteOn(NoteVoice& voice, std::int32_t note);  // the low 8 bits of note are sent
// A note-off of ProbeNote or RowNote clears it.
void SendNoteOff(NoteVoice& voice, std::int32_t note);
// Note-off for notes 0 to 99, ascending, with no pause; on up to the highest note of the pitch
// range when that lies above 99.
void AllNotesOff(NoteVoice& voice, const PitchMapping& pitch);
