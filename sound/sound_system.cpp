/*
 * Opens and switches the program's MIDI output. Preselect or OpenInstead records what to open,
 * Open turns that into the owned port_ and opens the wire on it, and Switch later replaces the
 * port while carrying the notes and the instrument over. FactoryFor builds factories from a
 * choice.
 */
#include "sound_system.h"

#include "external_midi_port.h"
#include "synth_port.h"

namespace {

// An exception from a factory counts as an absent port.
std::unique_ptr<MidiPort> Opened(const MidiPortFactory& factory)
{
    try {
        return factory();
    } catch (...) {
        // An output that fails to open is an output that is not there.
        return nullptr;
    }
}

}  // namespace

SoundSystem::SoundSystem(AudioOutput& audio) : audio_(audio) {}

SoundSystem::~SoundSystem()
{
    // The wire drops the port before the port is destroyed, so it never holds a dangling pointer.
    wire_.SetPort(nullptr);
    port_.reset();
}

void SoundSystem::Preselect(const MidiOutputChoice& choice)
{
    choice_ = choice;
    // A pending substitute is dropped, so the preselected choice is what opens.
    instead_ = {};
}

void SoundSystem::OpenInstead(MidiPortFactory factory)
{
    instead_ = std::move(factory);
}

MidiPortFactory SoundSystem::FactoryFor(const MidiOutputChoice& choice)
{
    switch (choice.Kind) {
    case MidiOutputKind::BuiltInSynthesizer:
        return [options = synth_.Options(&audio_)] { return std::make_unique<SynthPort>(options); };
    case MidiOutputKind::ExternalPort:
        return [name = choice.PortName] { return OpenExternalMidiPortNamed(name); };
    case MidiOutputKind::Silent:
        break;
    }
    // For Silent, the factory makes a null port.
    return [] { return std::unique_ptr<MidiPort>(); };
}

void SoundSystem::Open()
{
    port_ = Opened(instead_ ? instead_ : FactoryFor(choice_));
    wire_.Open(port_.get());
}

bool SoundSystem::Switch(const MidiOutputChoice& choice, NoteVoice& voice, const SoundSettings& settings,
                         std::string& error)
{
    std::unique_ptr<MidiPort> port = Opened(FactoryFor(choice));
    // A null port is expected for Silent. For any other kind it means failure, and nothing has
    // been touched yet.
    if (port == nullptr && choice.Kind != MidiOutputKind::Silent) {
        error = "The MIDI output \"" + MidiOutputCaption(choice) +
                "\" cannot be opened (it may have gone away); the output stays as it was.";
        return false;
    }
    // The notes are switched off through the old port. The assignment below then destroys that
    // port.
    AllNotesOff(voice, settings.Pitch);
    port_ = std::move(port);
    wire_.SetPort(port_.get());
    SendProgramChange(voice, settings);
    choice_ = choice;
    instead_ = {};
    return true;
}
