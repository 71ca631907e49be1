#pragma once
// The --midi-port and --list-midi-ports switches: external MIDI output ports instead of the
// built-in synthesizer.

#include <cstdio>
#include <string>
#include <vector>

// One port name a line on `out`. With no MIDI system at all `errors` says so: the empty list alone
// would not tell a missing sequencer from one without ports.
void PrintMidiOutputPorts(std::FILE* out, std::FILE* errors);

// Whether an external output port's name contains `namePart`, ignoring case. When none does,
// `errors` says so and lists the ports there are; the built-in synthesizer then plays, since a
// program started from a desktop launcher has no terminal to show a refusal in.
bool ExternalMidiPortFound(const std::string& namePart, std::FILE* errors);

// The output becomes the first external output port whose name contains `namePart`, ignoring case.
void UseExternalMidiPort(class SoundSystem& sound, const std::string& namePart);

// What ExternalMidiPortFound writes when no port matches, given the ports there are.
std::string UnmatchedMidiPortMessage(const std::string& namePart, const std::vector<std::string>& ports,
                                     bool midiSystemFound);
