#pragma once
// A MIDI output device: somewhere short messages go. Device 0 is the built-in General MIDI
// synthesizer unless the user has chosen an external port.

#include <cstddef>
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
// An empty factory puts back the built-in choice: the synthesizer for device 0, nothing otherwise.
void SetMidiDevice(std::int32_t deviceNumber, MidiPortFactory factory);
// What device `deviceNumber` opens at present (never empty), so that a caller can put it back.
MidiPortFactory MidiDeviceFactory(std::int32_t deviceNumber);

// Opens a device into `*port` (null when it cannot be opened; nothing is reported). The port
// belongs to whoever holds `*port`; the program itself never closes it.
void MidiOutOpen(MidiPort** port, std::int32_t deviceNumber);
// Hands one message to the device; does nothing for a null port.
void MidiOutShortMsg(MidiPort* port, std::uint32_t packedMessage);

// Length of a short message on the wire, from its status byte: 2 for program change and channel
// pressure, 3 for the other channel messages, 0 for anything that is not a channel message.
std::size_t ShortMessageLength(std::uint8_t status);
