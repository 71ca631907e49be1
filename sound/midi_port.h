#pragma once
// A MIDI output device: somewhere short messages go. Device 0 is the built-in General MIDI
// synthesizer unless the user has chosen an external port.

#include <cstdint>
#include <functional>
#include <memory>

class MidiPort {
public:
    virtual ~MidiPort() = default;
    // One short message, packed with the status byte in the low-order position. Returns at once,
    // without waiting for the sound.
    virtual void Send(std::uint32_t packedMessage) = 0;
};

// What a device number opens. Returns null when the device cannot be opened.
using MidiPortFactory = std::function<std::unique_ptr<MidiPort>()>;

// Replaces what device `deviceNumber` opens from now on (the program's --midi-port switch, tests).
void SetMidiDevice(std::int32_t deviceNumber, MidiPortFactory factory);

// Opens a device into `*port` (null when it cannot be opened; nothing is reported).
void MidiOutOpen(MidiPort** port, std::int32_t deviceNumber);
// Hands one message to the device; does nothing for a null port.
void MidiOutShortMsg(MidiPort* port, std::uint32_t packedMessage);
