#include "sound_state.h"

#include <algorithm>

#include "midi_devices.h"
#include "synth_choice.h"

constinit TSoundState SoundState;

void OpenMidiOutput(TSoundState& state)
{
    MidiOutOpen(&state.MidiOut, state.MidiDevice);
    // Bytes 2 and 3 are set once here and never again: every later message, program changes
    // included, carries the velocity 100 left in byte 2.
    state.ShortMessage[2] = 100;
    state.ShortMessage[3] = 0;
    SendProgramChange(state);
}

void SendShortMessage(TSoundState& state, std::uint8_t status, std::uint8_t data1)
{
    auto& bytes = state.ShortMessage;
    bytes[0] = status;
    bytes[1] = data1;
    const std::uint32_t packed = std::uint32_t(bytes[0]) + 256u * bytes[1] + 65536u * bytes[2] + 16777216u * bytes[3];
    MidiOutShortMsg(state.MidiOut, packed);
}

void SendProgramChange(TSoundState& state)
{
    SendShortMessage(state, StatusProgramChange, std::uint8_t(state.Instrument));
}

void SendNoteOn(TSoundState& state, std::int32_t note)
{
    SendShortMessage(state, StatusNoteOn, std::uint8_t(note));
}

void SendNoteOff(TSoundState& state, std::int32_t note)
{
    SendShortMessage(state, StatusNoteOff, std::uint8_t(note));
    if (state.ProbeNote == std::int32_t(std::uint8_t(note)))
        state.ProbeNote = NoProbeNote;
}

void AllNotesOff(TSoundState& state)
{
    // Notes above 99 are left alone unless the pitch range reaches them: with the default range
    // no computed note does.
    const std::int32_t highest = std::clamp<std::int32_t>(state.Pitch.HighestNote, 99, HighestMidiNote);
    for (std::int32_t note = 0; note <= highest; ++note)
        SendNoteOff(state, note);
}

void OpenMidiOutput()
{
    OpenMidiOutput(SoundState);
}
void SendShortMessage(std::uint8_t status, std::uint8_t data1)
{
    SendShortMessage(SoundState, status, data1);
}
void SendProgramChange()
{
    SendProgramChange(SoundState);
}
void SendNoteOn(std::int32_t note)
{
    SendNoteOn(SoundState, note);
}
void SendNoteOff(std::int32_t note)
{
    SendNoteOff(SoundState, note);
}
void AllNotesOff()
{
    AllNotesOff(SoundState);
}

void RestoreSoundStateAtLoad()
{
    delete SoundState.MidiOut;
    SoundState = TSoundState{};
    ForgetSynthChoices();
}
