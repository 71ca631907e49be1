#include "output_choice.h"

#include <mutex>

#include "external_midi_port.h"
#include "synth_port.h"

namespace {

std::mutex& CurrentMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

MidiOutputChoice& Current()
{
    static auto* current = new MidiOutputChoice;
    return *current;
}

}  // namespace

std::string MidiOutputCaption(const MidiOutputChoice& choice)
{
    switch (choice.Kind) {
    case MidiOutputKind::BuiltInSynthesizer:
        return "Built-in synthesizer";
    case MidiOutputKind::ExternalPort:
        return choice.PortName;
    case MidiOutputKind::Silent:
        break;
    }
    return "None (silent)";
}

std::vector<MidiOutputChoice> AvailableMidiOutputs()
{
    std::vector<MidiOutputChoice> outputs{{MidiOutputKind::BuiltInSynthesizer, {}}};
    for (std::string& name : ListMidiOutputPorts())
        outputs.push_back({MidiOutputKind::ExternalPort, std::move(name)});
    outputs.push_back({MidiOutputKind::Silent, {}});
    return outputs;
}

MidiPortFactory MidiOutputFactory(const MidiOutputChoice& choice)
{
    switch (choice.Kind) {
    case MidiOutputKind::BuiltInSynthesizer:
        return OpenSynthesizerPort;
    case MidiOutputKind::ExternalPort:
        return [name = choice.PortName] { return OpenExternalMidiPortNamed(name); };
    case MidiOutputKind::Silent:
        break;
    }
    return [] { return std::unique_ptr<MidiPort>(); };
}

void ChangeMidiOutput(TSoundState& state, std::unique_ptr<MidiPort> port)
{
    AllNotesOff(state);
    delete state.MidiOut;
    state.MidiOut = port.release();
    SendProgramChange(state);
}

bool SwitchMidiOutput(TSoundState& state, const MidiOutputChoice& choice, std::string& error)
{
    const MidiPortFactory factory = MidiOutputFactory(choice);
    std::unique_ptr<MidiPort> port;
    try {
        port = factory();
    } catch (...) {
        port = nullptr;
    }
    if (port == nullptr && choice.Kind != MidiOutputKind::Silent) {
        error = "The MIDI output \"" + MidiOutputCaption(choice) +
                "\" cannot be opened (it may have gone away); the output stays as it was.";
        return false;
    }
    ChangeMidiOutput(state, std::move(port));
    SetMidiDevice(state.MidiDevice, factory);
    return true;
}

bool SwitchMidiOutput(const MidiOutputChoice& choice, std::string& error)
{
    if (!SwitchMidiOutput(SoundState, choice, error))
        return false;
    std::lock_guard lock(CurrentMutex());
    Current() = choice;
    return true;
}

MidiOutputChoice CurrentMidiOutput()
{
    std::lock_guard lock(CurrentMutex());
    return Current();
}

void PreselectMidiOutput(const MidiOutputChoice& choice)
{
    SetMidiDevice(SoundState.MidiDevice, MidiOutputFactory(choice));
    std::lock_guard lock(CurrentMutex());
    Current() = choice;
}
