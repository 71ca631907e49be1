#include "synth_choice.h"

#include <cctype>
#include <cmath>
#include <mutex>

#include "wav_render.h"

namespace {

struct Choices {
    std::mutex Mutex;
    std::string SoundFont;
    std::int32_t VolumeStep = DefaultSynthVolumeStep;
    SoundFontStatus Status;
};

// Never destroyed: a load may end on its thread while the process exits.
Choices& TheChoices()
{
    static auto* choices = new Choices;
    return *choices;
}

void Finish(const SoundFontStatus& status, const SoundFontFinished& finished)
{
    Choices& choices = TheChoices();
    {
        std::lock_guard lock(choices.Mutex);
        if (status.State == SoundFontLoad::Loaded)
            choices.SoundFont = status.Path;
        choices.Status = status;
    }
    if (finished)
        finished(status);
}

}  // namespace

double SynthVolumeFactor(std::int32_t step)
{
    if (step < 0 || step >= std::int32_t(SynthVolumeSteps.size()))
        return 1.0;
    return std::pow(10.0, SynthVolumeSteps[std::size_t(step)].Decibels / 20.0);
}

std::int32_t CurrentSynthVolumeStep()
{
    std::lock_guard lock(TheChoices().Mutex);
    return TheChoices().VolumeStep;
}

bool SetSynthVolume(TSoundState& state, std::int32_t step)
{
    if (step < 0 || step >= std::int32_t(SynthVolumeSteps.size()))
        return false;
    {
        std::lock_guard lock(TheChoices().Mutex);
        TheChoices().VolumeStep = step;
    }
    if (auto* synth = dynamic_cast<SynthPort*>(state.MidiOut))
        synth->SetGainFactor(SynthVolumeFactor(step));
    return true;
}

bool SetSynthVolume(std::int32_t step)
{
    return SetSynthVolume(SoundState, step);
}

std::string ChosenSoundFont()
{
    std::lock_guard lock(TheChoices().Mutex);
    return TheChoices().SoundFont;
}

bool ChooseSoundFont(TSoundState& state, const std::string& path, std::string& error, SoundFontFinished finished)
{
    if (SoundFontLoadStatus().State == SoundFontLoad::Loading) {
        error = "The SoundFont chosen before is still loading; try again in a moment.";
        return false;
    }
    if (std::string problem = SoundFontProblem(path); !problem.empty()) {
        problem[0] = char(std::toupper(static_cast<unsigned char>(problem[0])));
        error = problem + ".";
        return false;
    }
    auto* synth = dynamic_cast<SynthPort*>(state.MidiOut);
    if (synth == nullptr) {
        Finish({SoundFontLoad::Loaded, path, {}}, finished);
        return true;
    }
    {
        std::lock_guard lock(TheChoices().Mutex);
        TheChoices().Status = {SoundFontLoad::Loading, path, {}};
    }
    const bool started = synth->ChangeSoundFont(path, [path, finished](bool loaded, const std::string& loadError) {
        Finish({loaded ? SoundFontLoad::Loaded : SoundFontLoad::Failed, path, loadError}, finished);
    });
    if (!started) {
        std::lock_guard lock(TheChoices().Mutex);
        TheChoices().Status = {};
        error = "The built-in synthesizer is still loading its SoundFont; try again in a moment.";
    }
    return started;
}

bool ChooseSoundFont(const std::string& path, std::string& error, SoundFontFinished finished)
{
    return ChooseSoundFont(SoundState, path, error, std::move(finished));
}

SoundFontStatus SoundFontLoadStatus()
{
    std::lock_guard lock(TheChoices().Mutex);
    return TheChoices().Status;
}

SynthPort::Options BuiltInSynthOptions()
{
    SynthPort::Options options;
    std::lock_guard lock(TheChoices().Mutex);
    options.SoundFont = TheChoices().SoundFont;
    options.GainFactor = SynthVolumeFactor(TheChoices().VolumeStep);
    return options;
}

void ForgetSynthChoices()
{
    std::lock_guard lock(TheChoices().Mutex);
    TheChoices().SoundFont.clear();
    TheChoices().VolumeStep = DefaultSynthVolumeStep;
    TheChoices().Status = {};
}
