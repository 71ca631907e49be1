/*
 * Names the outputs for the user and lists them, with the external ports between the synthesizer
 * and silence.
 */
#include "output_choice.h"

#include "external_midi_port.h"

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
    // Silent, and any kind that no case matches, get this caption.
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
