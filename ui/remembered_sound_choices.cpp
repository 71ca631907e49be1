/*
 * Stores this machine's sound choices in QSettings, one key each, and reads them back at start-up.
 * RestoreSoundChoices applies the volume first, then the SoundFont, then the output, each only
 * when its key holds a value. A remembered output is handed to Preselect rather than opened here.
 */
#include "remembered_sound_choices.h"

#include <algorithm>

#include <QSettings>

#include "sound_system.h"

namespace {

const QString OutputKindKey = QStringLiteral("sound/output");
const QString OutputPortKey = QStringLiteral("sound/outputPort");
const QString SoundFontKey = QStringLiteral("sound/soundFont");
const QString VolumeKey = QStringLiteral("sound/volume");

}  // namespace

void RememberMidiOutput(const MidiOutputChoice& choice)
{
    QSettings settings;
    // The kind is stored as its integer value, so the order of MidiOutputKind's enumerators
    // decides how stored values are read back.
    settings.setValue(OutputKindKey, static_cast<int>(choice.Kind));
    settings.setValue(OutputPortKey, QString::fromStdString(choice.PortName));
}

void RememberSoundFont(const std::string& path)
{
    QSettings().setValue(SoundFontKey, QString::fromStdString(path));
}

void RememberSynthVolume(std::int32_t step)
{
    QSettings().setValue(VolumeKey, step);
}

void RestoreSoundChoices(SoundSystem& sound, bool outputChosen, std::FILE* errors)
{
    QSettings settings;
    bool ok = false;
    // toInt with ok rejects a missing or non-numeric value, so a run with nothing remembered does
    // not set the volume to step 0.
    const int volume = settings.value(VolumeKey).toInt(&ok);
    if (ok)
        sound.SetSynthVolume(volume);  // a step that no longer exists changes nothing

    const std::string soundFont = settings.value(SoundFontKey).toString().toStdString();
    if (!soundFont.empty()) {
        std::string error;
        // A SoundFont that cannot be chosen only costs one line on errors; the start-up goes on.
        if (!sound.ChooseSoundFont(soundFont, error))
            std::fprintf(errors,
                         "chaosgame-explorer: the SoundFont chosen last time cannot be used (%s); playing "
                         "with the system's General MIDI SoundFont\n",
                         error.c_str());
    }

    // A port given with --midi-port wins over the remembered one, and with no remembered kind
    // there is nothing to preselect.
    if (outputChosen || !settings.contains(OutputKindKey))
        return;
    MidiOutputChoice choice;
    choice.Kind = static_cast<MidiOutputKind>(settings.value(OutputKindKey).toInt());
    choice.PortName = settings.value(OutputPortKey).toString().toStdString();
    // The built-in synthesizer is what plays when no other output is preselected, so it needs no
    // Preselect.
    if (choice.Kind == MidiOutputKind::BuiltInSynthesizer)
        return;
    if (choice.Kind == MidiOutputKind::ExternalPort) {
        const auto outputs = AvailableMidiOutputs();
        // The port is matched by comparing the whole choice with each available output, so a port
        // whose name has changed counts as gone.
        if (std::find(outputs.begin(), outputs.end(), choice) == outputs.end()) {
            std::fprintf(errors,
                         "chaosgame-explorer: the MIDI output port \"%s\" chosen last time is gone; playing through "
                         "the built-in synthesizer\n",
                         choice.PortName.c_str());
            return;
        }
    }
    sound.Preselect(choice);
}
