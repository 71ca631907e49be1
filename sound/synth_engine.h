#pragma once
// The program's synthesizer sound, made in one place so that what the user hears live and a row
// exported to a WAV file cannot drift apart: FluidSynth at SynthGain with a General MIDI
// SoundFont, then a PeakLimiter at SynthCeiling.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "peak_limiter.h"
#include "tone.h"

// The synthesizer's output level: FluidSynth's own. A row of single notes of the start-up
// instrument peaks about 22 dB under full scale, which is the room that notes held together need:
// 48 notes of string ensemble held with Sustain, the loudest the program makes, sum to some 20 dB
// more. Six times this gain brought the single notes to -6 dBFS, but left the limiter to take a
// median 19 dB off the held strings, flattening them.
inline constexpr double SynthGain = 0.2;
// The loudest moments of held notes still go higher: the limiter keeps them under this, with
// room left for the end tone on top.
inline constexpr float SynthCeiling = 1.0f - ToneAmplitude;

class SynthEngine {
public:
    enum class Use {
        Live,     // rendered for an audio device, on its deadline
        Offline,  // rendered as fast as it goes, a MIDI file's player following the samples
    };

    // Started() is false when FluidSynth cannot start.
    SynthEngine(std::int32_t sampleRate, Use use);
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    bool Started() const;
    // False when the SoundFont cannot be loaded (FluidSynth says why, to its log).
    bool LoadSoundFont(const std::string& path);

    // The synthesizer's output level, SynthGain at the start.
    void SetGain(double gain);

    // A MIDI channel message, packed as the ports send it; out-of-range values are ignored.
    void Apply(std::uint32_t packedMessage);

    // Plays a Standard MIDI File, given whole, as the frames are rendered. False when it cannot
    // be taken. Offline only: live rendering would follow the wall clock.
    bool PlayMidiFile(std::string_view file);
    bool MidiFilePlaying() const;
    // Where the file's player is, from 0 to 1 (0 until it has read the file).
    double MidiFilePosition() const;
    // Stops the file's player; the notes it left on go on sounding.
    void StopMidiFile();

    // How many frames the limiter holds the sound back.
    std::int32_t LatencyFrames() const { return limiter_.LatencyFrames(); }

    // Renders `frames` frames of interleaved stereo, limited, at the sample rate; `limiterGains`,
    // when given, receives the limiter's gain for each frame.
    void Render(float* stereo, std::int32_t frames, float* limiterGains = nullptr);

private:
    struct Fluid;
    const std::unique_ptr<Fluid> fluid_;
    PeakLimiter limiter_;
};
