/*
 * Keeps the user's volume step and SoundFont choice behind one mutex and applies them to the
 * playing port when it is a SynthPort. ChooseSoundFont checks the file first. It then either
 * records the file at once or marks it Loading and lets the synthesizer's background load report
 * through Finish, which stores the path only when the load succeeded. Options copies the current
 * choices for each synthesizer opened later.
 */
#include "synth_choice.h"

#include <cctype>
#include <cmath>

#include "wav_render.h"

double SynthVolumeFactor(std::int32_t step)
{
    // A step out of range falls back to unity gain.
    if (step < 0 || step >= std::int32_t(SynthVolumeSteps.size()))
        return 1.0;
    // Decibels become an amplitude factor: +6 dB gives about 2.0, -12 dB about 0.25, and Normal
    // gives 10^0 = 1 exactly.
    return std::pow(10.0, SynthVolumeSteps[std::size_t(step)].Decibels / 20.0);
}

std::int32_t SynthChoices::VolumeStep() const
{
    std::lock_guard lock(mutex_);
    return volumeStep_;
}

bool SynthChoices::SetVolume(MidiPort* playing, std::int32_t step)
{
    if (step < 0 || step >= std::int32_t(SynthVolumeSteps.size()))
        return false;
    {
        std::lock_guard lock(mutex_);
        volumeStep_ = step;
    }
    // The step is stored even when the playing port is not the built-in synthesizer, so Options
    // carries it to the next one.
    if (auto* synth = dynamic_cast<SynthPort*>(playing))
        synth->SetGainFactor(SynthVolumeFactor(step));
    return true;
}

std::string SynthChoices::SoundFont() const
{
    std::lock_guard lock(mutex_);
    return soundFont_;
}

void SynthChoices::Finish(const SoundFontStatus& status, const SoundFontFinished& finished)
{
    {
        std::lock_guard lock(mutex_);
        // A failed load leaves the previous soundFont_ in place, while status_ records the failure
        // and its path.
        if (status.State == SoundFontLoad::Loaded)
            soundFont_ = status.Path;
        status_ = status;
    }
    // finished is called outside the lock, so it may call back into these members without
    // deadlock.
    if (finished)
        finished(status);
}

bool SynthChoices::ChooseSoundFont(MidiPort* playing, const std::string& path, std::string& error,
                                   SoundFontFinished finished)
{
    if (LoadStatus().State == SoundFontLoad::Loading) {
        error = "The SoundFont chosen before is still loading; try again in a moment.";
        return false;
    }
    if (std::string problem = SoundFontProblem(path); !problem.empty()) {
        // SoundFontProblem's text is capitalised and closed with a period, to make one sentence.
        problem[0] = char(std::toupper(static_cast<unsigned char>(problem[0])));
        error = problem + ".";
        return false;
    }
    auto* synth = dynamic_cast<SynthPort*>(playing);
    if (synth == nullptr) {
        Finish({SoundFontLoad::Loaded, path, {}}, finished);
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        status_ = {SoundFontLoad::Loading, path, {}};
    }
    // The synthesizer joins its loader before it goes, and the choices outlive every synthesizer.
    const bool started =
        synth->ChangeSoundFont(path, [this, path, finished](bool loaded, const std::string& loadError) {
            Finish({loaded ? SoundFontLoad::Loaded : SoundFontLoad::Failed, path, loadError}, finished);
        });
    // When the synthesizer refuses, status_ goes back to None rather than staying Loading, so the
    // next choice is not turned away.
    if (!started) {
        std::lock_guard lock(mutex_);
        status_ = {};
        error = "The built-in synthesizer is still loading its SoundFont; try again in a moment.";
    }
    return started;
}

SoundFontStatus SynthChoices::LoadStatus() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

SynthPort::Options SynthChoices::Options(AudioOutput* output) const
{
    SynthPort::Options options;
    options.Output = output;
    std::lock_guard lock(mutex_);
    options.SoundFont = soundFont_;
    options.GainFactor = SynthVolumeFactor(volumeStep_);
    return options;
}
