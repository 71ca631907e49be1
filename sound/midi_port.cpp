/*
 * Sends to an optional port, and reads a channel message's length from its status byte.
 */
#include "midi_port.h"

void MidiOutShortMsg(MidiPort* port, std::uint32_t packedMessage)
{
    if (port != nullptr)
        port->Send(packedMessage);
}

std::size_t ShortMessageLength(std::uint8_t status)
{
    if (status < 0x80 || status >= 0xF0)
        return 0;
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}
