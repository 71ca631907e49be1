/*
 * Packs the status and first data byte with the bytes that Open fixed, low byte first, and passes
 * them to the port.
 */
#include "midi_wire.h"

void MidiWire::Open(MidiPort* port)
{
    port_ = port;
    bytes_[2] = 100;
    bytes_[3] = 0;
}

void MidiWire::Send(std::uint8_t status, std::uint8_t data1)
{
    bytes_[0] = status;
    bytes_[1] = data1;
    const std::uint32_t packed =
        std::uint32_t(bytes_[0]) + 256u * bytes_[1] + 65536u * bytes_[2] + 16777216u * bytes_[3];
    MidiOutShortMsg(port_, packed);
}
