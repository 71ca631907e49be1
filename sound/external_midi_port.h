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

// Whether the ALSA sequencer or a JACK server is there to have ports at all.
bool MidiSystemFound();

// Whether `name` contains `part`, ignoring the case of ASCII letters: a port is asked for by the
// name the user remembers, and "fluid" should find "FLUID Synth".
bool MidiPortNameMatches(const std::string& name, const std::string& part);

// Opens the first port, in the order of ListMidiOutputPorts, whose name MidiPortNameMatches
// `nameContains`. Null when none does or it cannot be opened.
std::unique_ptr<MidiPort> OpenExternalMidiPort(const std::string& nameContains);

// Opens the port whose name is exactly `name`, as ListMidiOutputPorts gives it. Null when there
// is none now or it cannot be opened.
std::unique_ptr<MidiPort> OpenExternalMidiPortNamed(const std::string& name);

// A factory that opens OpenExternalMidiPort(nameContains).
MidiPortFactory ExternalMidiPortFactory(std::string nameContains);
