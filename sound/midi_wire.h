#pragma once
// Where the program's MIDI messages leave: a port (or none, for silence) and the four-byte message
// buffer they are packed from. A message is on the channel in its status: channel 1 for the rows
// and the probe, a band's own for the picture's bands.

#include <array>
#include <cstdint>

#include "midi_port.h"

inline constexpr std::uint8_t StatusNoteOff = 0x80;
inline constexpr std::uint8_t StatusNoteOn = 0x90;
inline constexpr std::uint8_t StatusProgramChange = 0xC0;

class MidiWire {
public:
    // The output is opened: bytes 2 and 3 are set here and never again, so every later message,
    // program changes included, carries the velocity 100 left in byte 2.
    void Open(MidiPort* port);
    // Another port from now on (null: silence); the buffer stays as it is.
    void SetPort(MidiPort* port) { port_ = port; }
    MidiPort* Port() const { return port_; }

    void Send(std::uint8_t status, std::uint8_t data1);

private:
    MidiPort* port_ = nullptr;  // not owned
    std::array<std::uint8_t, 4> bytes_{};
};
