#pragma once
// The --midi-port and --list-midi-ports switches: external MIDI output ports instead of the
// built-in synthesizer.

#include <cstdio>
#include <string>

// One port name a line.
void PrintMidiOutputPorts(std::FILE* out);

// Device 0 becomes the first external output port whose name contains `namePart`; without one,
// device 0 opens nothing and the program runs silently.
void UseExternalMidiPort(const std::string& namePart);
