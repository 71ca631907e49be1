#include "midi_choice.h"

#include "audio_output.h"
#include "external_midi_port.h"
#include "midi_port.h"

void PrintMidiOutputPorts(std::FILE* out)
{
    for (const std::string& name : ListMidiOutputPorts())
        std::fprintf(out, "%s\n", name.c_str());
}

void UseExternalMidiPort(const std::string& namePart)
{
    // The port is looked up when the window opens device 0; a missing one leaves the program
    // silent, as a missing MIDI device always does.
    SetMidiDevice(0, ExternalMidiPortFactory(namePart));
    // The built-in synthesizer is what normally opens the audio output; without it the end tone
    // of a sweep would find no stream, so open it now.
    AudioOutput::Instance().OpenInBackground();
}
