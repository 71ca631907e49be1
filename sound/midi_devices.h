#pragma once
// The MIDI output devices by number, as the program opens them. Device 0 is the built-in General
// MIDI synthesizer unless the user has chosen an external port.

#include <cstdint>
#include <functional>
#include <memory>

#include "midi_port.h"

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
