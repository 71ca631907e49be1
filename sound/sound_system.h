#pragma once
// The program's sound: where the notes go (the built-in synthesizer, an external MIDI port or
// nowhere), the built-in synthesizer's SoundFont and volume, the audio output it and the end tone
// play through, and the wire every message leaves by. The window owns one; tests build their own
// with a port of theirs in place of the chosen output.

#include <cstdint>
#include <memory>
#include <string>

#include "audio_output.h"
#include "midi_port.h"
#include "midi_wire.h"
#include "note_voice.h"
#include "output_choice.h"
#include "sound_settings.h"
#include "synth_choice.h"

class SoundSystem {
public:
    // Plays through `audio`, which must outlive the system: the process's output by default.
    explicit SoundSystem(AudioOutput& audio = AudioOutput::Instance());
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Before the output is opened: it will open `choice`, and Output() says so.
    void Preselect(const MidiOutputChoice& choice);
    // Before the output is opened: it will open what `factory` makes (an external port found by a
    // part of its name, a test's recording port), while Output() keeps the choice it had.
    void OpenInstead(MidiPortFactory factory);
    // Opens the output as start-up does; a port that cannot be opened leaves the program silent.
    void Open();

    // Hands the notes to `choice`: AllNotesOff to the old output, which is then closed, and the
    // current program change to the new one, so the instrument carries over. False, with a
    // one-sentence `error`, when it cannot be opened: nothing is sent and the old output stays.
    // Closing an old built-in synthesizer waits for a SoundFont it is loading.
    bool Switch(const MidiOutputChoice& choice, NoteVoice& voice, const SoundSettings& settings, std::string& error);
    // The output chosen last; the built-in synthesizer before any.
    MidiOutputChoice Output() const { return choice_; }

    MidiWire& Wire() { return wire_; }
    MidiPort* Port() const { return port_.get(); }
    AudioOutput& Audio() { return audio_; }

    // The built-in synthesizer's volume and SoundFont, for the one playing now and those later.
    std::int32_t SynthVolumeStep() const { return synth_.VolumeStep(); }
    bool SetSynthVolume(std::int32_t step) { return synth_.SetVolume(port_.get(), step); }
    std::string SoundFont() const { return synth_.SoundFont(); }
    bool ChooseSoundFont(const std::string& path, std::string& error, SoundFontFinished finished = {})
    {
        return synth_.ChooseSoundFont(port_.get(), path, error, std::move(finished));
    }
    SoundFontStatus SoundFontLoadStatus() const { return synth_.LoadStatus(); }

    // What opens `choice` with the synthesizer's settings as they are now.
    MidiPortFactory FactoryFor(const MidiOutputChoice& choice);

    // The 1000 Hz tone at the end of a sweep, through the audio output; a silent wait without one.
    void Beep(std::int32_t frequencyHz, std::int32_t durationMs) { ::Beep(audio_, frequencyHz, durationMs); }

private:
    AudioOutput& audio_;
    SynthChoices synth_;
    MidiOutputChoice choice_;
    MidiPortFactory instead_;
    std::unique_ptr<MidiPort> port_;
    MidiWire wire_;
};
