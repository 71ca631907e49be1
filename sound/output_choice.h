#pragma once
// Where the notes go, as the user chooses it while the program runs: the built-in synthesizer, an
// external MIDI output port, or nowhere.

#include <string>
#include <vector>

#include "midi_port.h"

enum class MidiOutputKind { BuiltInSynthesizer, ExternalPort, Silent };

struct MidiOutputChoice {
    MidiOutputKind Kind = MidiOutputKind::BuiltInSynthesizer;
    std::string PortName;  // ExternalPort: the port's name exactly as ListMidiOutputPorts gives it

    bool operator==(const MidiOutputChoice&) const = default;
};

// "Built-in synthesizer", the port's name, "None (silent)".
std::string MidiOutputCaption(const MidiOutputChoice& choice);

// The outputs there are now: the built-in synthesizer, every external output port (asked for
// afresh on every call) and silence, in that order.
std::vector<MidiOutputChoice> AvailableMidiOutputs();
