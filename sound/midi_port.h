#pragma once
// A MIDI output port: somewhere short messages go.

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

// Hands one message to the device; does nothing for a null port.
void MidiOutShortMsg(MidiPort* port, std::uint32_t packedMessage);

// Length of a short message on the wire, from its status byte: 2 for program change and channel
// pressure, 3 for the other channel messages, 0 for anything that is not a channel message.
std::size_t ShortMessageLength(std::uint8_t status);

// What opens a port. Returns null when it cannot be opened.
using MidiPortFactory = std::function<std::unique_ptr<MidiPort>()>;
