#pragma once
// The built-in synthesizer as the user sets it up: its SoundFont and its volume. Both apply to the
// synthesizer playing now and to every one device 0 opens later.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sound_state.h"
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
// The step in use.
std::int32_t CurrentSynthVolumeStep();
// Sets the volume of the built-in synthesizer, for the one playing now (when state.MidiOut is
// one) and those opened later. False, changing nothing, for a step outside SynthVolumeSteps.
bool SetSynthVolume(TSoundState& state, std::int32_t step);
bool SetSynthVolume(std::int32_t step);

enum class SoundFontLoad { None, Loading, Loaded, Failed };

struct SoundFontStatus {
    SoundFontLoad State = SoundFontLoad::None;  // None until a SoundFont is chosen
    std::string Path;                           // the one chosen last
    std::string Error;                          // one sentence, when Failed
};

// Told how a chosen SoundFont's load ended, on the loading thread (or at once on the caller's
// when the built-in synthesizer is not playing and the file is only checked).
using SoundFontFinished = std::function<void(const SoundFontStatus&)>;

// The SoundFont the built-in synthesizer loads; empty for the system's General MIDI SoundFont.
std::string ChosenSoundFont();

// Chooses the built-in synthesizer's SoundFont. The file is checked at once (SoundFontProblem):
// false with `error` for one that is not a readable SoundFont. Otherwise, when state.MidiOut is
// the built-in synthesizer, the file is loaded in the background while the old SoundFont plays on
// (SynthPort::ChangeSoundFont), and SoundFontLoadStatus() is Loading until it is heard (Loaded)
// or failed to load (Failed, the old SoundFont kept); then `finished` is told. When another
// output plays, the file is taken for the next built-in synthesizer at once (Loaded). False
// also while an earlier SoundFont is still loading. Never blocks.
bool ChooseSoundFont(TSoundState& state, const std::string& path, std::string& error, SoundFontFinished finished = {});
bool ChooseSoundFont(const std::string& path, std::string& error, SoundFontFinished finished = {});
// Where the last choice stands; cheap enough to poll from a timer.
SoundFontStatus SoundFontLoadStatus();

// What device 0's built-in synthesizer is opened with: the chosen SoundFont and volume.
SynthPort::Options BuiltInSynthOptions();

// Forgets the choices (the start-up SoundFont and volume). Tests and tools only.
void ForgetSynthChoices();
