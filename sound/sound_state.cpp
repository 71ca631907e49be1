#include "sound_state.h"

constinit TSoundState SoundState;

void OpenMidiOutput()
{
    MidiOutOpen(&SoundState.MidiOut, SoundState.MidiDevice);
    // Bytes 2 and 3 are set once here and never again: every later message, program changes
    // included, carries the velocity 100 left in byte 2.
    SoundState.ShortMessage[2] = 100;
    SoundState.ShortMessage[3] = 0;
    SendProgramChange();
}

void SendShortMessage(std::uint8_t status, std::uint8_t data1)
{
    auto& bytes = SoundState.ShortMessage;
    bytes[0] = status;
    bytes[1] = data1;
    const std::uint32_t packed = std::uint32_t(bytes[0]) + 256u * bytes[1] + 65536u * bytes[2] +
                                 16777216u * bytes[3];
    MidiOutShortMsg(SoundState.MidiOut, packed);
}

void SendProgramChange()
{
    SendShortMessage(StatusProgramChange, std::uint8_t(SoundState.Instrument));
}

void SendNoteOn(std::int32_t note) { SendShortMessage(StatusNoteOn, std::uint8_t(note)); }

void SendNoteOff(std::int32_t note) { SendShortMessage(StatusNoteOff, std::uint8_t(note)); }

void AllNotesOff()
{
    // Notes 100 to 127 are left alone: no computed note reaches them.
    for (std::int32_t note = 0; note < 100; ++note)
        SendNoteOff(note);
}

void RestoreSoundStateAtLoad()
{
    delete SoundState.MidiOut;
    SoundState = TSoundState{};
}
