#pragma once
// The sound settings and note memory that the program shares, and the only operations through
// which MIDI leaves the program. Every message is on channel 1.

#include <array>
#include <cstdint>

#include "midi_port.h"
#include "pitch_mapping.h"

// ProbeNote when no note of the probe's is sounding.
inline constexpr std::int32_t NoProbeNote = -1;

struct TSoundState {
    MidiPort* MidiOut = nullptr;  // opened once and never closed by the program
    std::int32_t MidiDevice = 0;
    std::int32_t Instrument = 32;  // program number, 0..127
    std::int32_t ScanDelay = 130;  // milliseconds per column of a playback, 10..500
    bool Sustain = false;
    bool Probe = false;
    PitchMapping Pitch;                          // the notes the counts sound on
    std::int32_t CurrentNote = 0;                // the note computed most recently
    std::int32_t LastNote = 0;                   // what CurrentNote held before its latest computation
    std::int32_t ProbeNote = NoProbeNote;        // the note the probe last started, while it sounds
    std::int32_t ScanRow = 0;                    // picture row of the playback
    std::array<std::uint8_t, 4> ShortMessage{};  // status, data 1, data 2 (100 once open), 0
    std::int32_t RunningPlaybacks = 0;           // scan-line playbacks under way, nested ones counted
    bool StopRequested = false;                  // every running playback ends at its current column
};

extern constinit TSoundState SoundState;

inline constexpr std::uint8_t StatusNoteOff = 0x80;
inline constexpr std::uint8_t StatusNoteOn = 0x90;
inline constexpr std::uint8_t StatusProgramChange = 0xC0;

// Every operation comes in two forms: one on an explicit state, for tests and tools, and one on
// the process-wide SoundState, for the window.

// Opens device MidiDevice, sets bytes 2 and 3 of ShortMessage and sends the program change.
void OpenMidiOutput(TSoundState& state);
void SendShortMessage(TSoundState& state, std::uint8_t status, std::uint8_t data1);
void SendProgramChange(TSoundState& state);
void SendNoteOn(TSoundState& state, std::int32_t note);   // the low 8 bits of note are sent
void SendNoteOff(TSoundState& state, std::int32_t note);  // a note-off of ProbeNote clears it
// Note-off for notes 0 to 99, ascending, with no pause; on up to the highest note of the pitch
// range when that lies above 99.
void AllNotesOff(TSoundState& state);

void OpenMidiOutput();
void SendShortMessage(std::uint8_t status, std::uint8_t data1);
void SendProgramChange();
void SendNoteOn(std::int32_t note);
void SendNoteOff(std::int32_t note);
void AllNotesOff();

// Puts SoundState back to its values at load, closing a port a test opened. Tests and tools only.
void RestoreSoundStateAtLoad();
