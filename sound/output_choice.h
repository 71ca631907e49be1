#pragma once
// Where device 0's notes go, as the user chooses it while the program runs: the built-in
// synthesizer, an external MIDI output port, or nowhere.

#include <memory>
#include <string>
#include <vector>

#include "midi_devices.h"
#include "sound_state.h"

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

// What opens `choice`, for SetMidiDevice: to preselect it before device 0 is first opened.
MidiPortFactory MidiOutputFactory(const MidiOutputChoice& choice);

// Hands the notes of `state` to `port` (null: silence): AllNotesOff to the old output, which is
// then closed, and the current program change to the new one, so the instrument carries over.
void ChangeMidiOutput(TSoundState& state, std::unique_ptr<MidiPort> port);

// Opens `choice` and changes over to it (ChangeMidiOutput); device state.MidiDevice opens it from
// then on. False, with a one-sentence `error`, when it cannot be opened: nothing is sent and the
// old output stays in use. Closing an old built-in synthesizer waits for a SoundFont it is
// loading.
bool SwitchMidiOutput(TSoundState& state, const MidiOutputChoice& choice, std::string& error);
// The same on SoundState; CurrentMidiOutput() then tells the choice in use.
bool SwitchMidiOutput(const MidiOutputChoice& choice, std::string& error);
// The last choice SwitchMidiOutput(choice, error) made for SoundState; the built-in synthesizer
// before any.
MidiOutputChoice CurrentMidiOutput();
// Before device 0 is first opened: it will open `choice`, and CurrentMidiOutput() says so.
void PreselectMidiOutput(const MidiOutputChoice& choice);
