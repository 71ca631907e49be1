#pragma once
// The built-in synthesizer's volume steps and SoundFont, as the user chooses them.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "audio_output.h"
#include "midi_port.h"
#include "synth_port.h"

struct SynthVolumeStep {
    std::int32_t Decibels;     // relative to the usual level
    std::string_view Caption;  // in the menu
};

// The usual level leaves a dense held chord its swell under the limiter, so single notes sound
// well below full scale; the louder steps trade some of that swell for level.
inline constexpr std::array<SynthVolumeStep, 7> SynthVolumeSteps{{
    {-12, "-12 dB"},
    {-6, "-6 dB"},
    {-3, "-3 dB"},
    {0, "Normal"},
    {3, "+3 dB"},
    {6, "+6 dB"},
    {12, "+12 dB"},
}};
inline constexpr std::int32_t DefaultSynthVolumeStep = 3;

// The gain factor on top of SynthGain of a step: 1 exactly for the default step.
double SynthVolumeFactor(std::int32_t step);

enum class SoundFontLoad { None, Loading, Loaded, Failed };

struct SoundFontStatus {
    SoundFontLoad State = SoundFontLoad::None;  // None until a SoundFont is chosen
    std::string Path;                           // the one chosen last
    std::string Error;                          // one sentence, when Failed
};

// Told how a chosen SoundFont's load ended, on the loading thread (or at once on the caller's
// when the built-in synthesizer is not playing and the file is only checked).
using SoundFontFinished = std::function<void(const SoundFontStatus&)>;

// The built-in synthesizer as the user sets it up: its SoundFont and its volume. Both apply to the
// synthesizer playing now (`playing`, when the output is one) and to every one opened later.
// A SoundFont's load ends on the loading thread, so every member may be called from any thread.
class SynthChoices {
public:
    // The step in use.
    std::int32_t VolumeStep() const;
    // False, changing nothing, for a step outside SynthVolumeSteps.
    bool SetVolume(MidiPort* playing, std::int32_t step);

    // The SoundFont the built-in synthesizer loads; empty for the system's General MIDI SoundFont.
    std::string SoundFont() const;
    // Chooses the built-in synthesizer's SoundFont. The file is checked at once
    // (SoundFontProblem): false with `error` for one that is not a readable SoundFont. Otherwise,
    // when `playing` is the built-in synthesizer, the file is loaded in the background while the
    // old SoundFont plays on (SynthPort::ChangeSoundFont), and LoadStatus() is Loading until it is
    // heard (Loaded) or failed to load (Failed, the old SoundFont kept); then `finished` is told.
    // When another output plays, the file is taken for the next built-in synthesizer at once
    // (Loaded). False also while an earlier SoundFont is still loading. Never blocks.
    bool ChooseSoundFont(MidiPort* playing, const std::string& path, std::string& error,
                         SoundFontFinished finished = {});
    // Where the last choice stands; cheap enough to poll from a timer.
    SoundFontStatus LoadStatus() const;

    // What a built-in synthesizer playing through `output` is opened with.
    SynthPort::Options Options(AudioOutput* output) const;

private:
    void Finish(const SoundFontStatus& status, const SoundFontFinished& finished);

    mutable std::mutex mutex_;
    std::string soundFont_;
    std::int32_t volumeStep_ = DefaultSynthVolumeStep;
    SoundFontStatus status_;
};
