#include "midi_choice.h"

#include "external_midi_port.h"
#include "output_choice.h"
#include "sound_system.h"

namespace {

constexpr const char* NoMidiSystem = "neither the ALSA sequencer nor a JACK server was found";

}  // namespace

void PrintMidiOutputPorts(std::FILE* out, std::FILE* errors)
{
    const std::vector<std::string> names = ListMidiOutputPorts();
    for (const std::string& name : names)
        std::fprintf(out, "%s\n", name.c_str());
    if (names.empty() && !MidiSystemFound())
        std::fprintf(errors, "chaosgame-explorer: no MIDI output ports: %s\n", NoMidiSystem);
}

std::string UnmatchedMidiPortMessage(const std::string& namePart, const std::vector<std::string>& ports,
                                     bool midiSystemFound)
{
    std::string message = "chaosgame-explorer: no MIDI output port's name contains \"" + namePart +
                          "\"; the built-in synthesizer plays instead.\n";
    if (!ports.empty()) {
        message += "The MIDI output ports are:\n";
        for (const std::string& port : ports)
            message += "  " + port + "\n";
    } else if (midiSystemFound) {
        message += "There are no MIDI output ports.\n";
    } else {
        message += std::string("There are no MIDI output ports: ") + NoMidiSystem + ".\n";
    }
    return message;
}

bool ExternalMidiPortFound(const std::string& namePart, std::FILE* errors)
{
    const std::vector<std::string> ports = ListMidiOutputPorts();
    for (const std::string& port : ports) {
        if (MidiPortNameMatches(port, namePart))
            return true;
    }
    std::fputs(UnmatchedMidiPortMessage(namePart, ports, !ports.empty() || MidiSystemFound()).c_str(), errors);
    return false;
}

void UseExternalMidiPort(SoundSystem& sound, const std::string& namePart)
{
    // The port is opened when the window opens the output; one that has gone away by then leaves
    // the program silent, as a missing MIDI device always does. Named exactly, so that the Sound
    // menu shows it as the output.
    bool named = false;
    for (const std::string& port : ListMidiOutputPorts()) {
        if (MidiPortNameMatches(port, namePart)) {
            sound.Preselect({MidiOutputKind::ExternalPort, port});
            named = true;
            break;
        }
    }
    if (!named)
        sound.OpenInstead(ExternalMidiPortFactory(namePart));
    // The built-in synthesizer is what normally opens the audio output; without it the end tone
    // of a sweep would find no stream, so open it now.
    sound.Audio().OpenInBackground();
}
