#pragma once
// MIDI output ports of other programs and devices (ALSA sequencer, JACK), through RtMidi: for
// users who prefer their own synthesizer to the built-in one.

#include <memory>
#include <string>
#include <vector>

#include "midi_port.h"

// The names of the output ports there are now, ALSA's first, then JACK's. Empty when there is no
// MIDI system at all.
std::vector<std::string> ListMidiOutputPorts();

// Opens the first port, in the order of ListMidiOutputPorts, whose name contains `nameContains`
// (case-sensitive). Null when none does or it cannot be opened.
std::unique_ptr<MidiPort> OpenExternalMidiPort(const std::string& nameContains);

// A factory for SetMidiDevice that opens OpenExternalMidiPort(nameContains).
MidiPortFactory ExternalMidiPortFactory(std::string nameContains);
