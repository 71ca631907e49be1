#pragma once
// The end tone's arithmetic: its length in frames and its samples. The audio output plays it
// (Beep, in audio_output.h).

#include <cstdint>
#include <vector>

// About level with the notes: its RMS (-35 dBFS) is that of a dense row of the start-up
// instrument, whose peaks go to about -22 dBFS.
inline constexpr float ToneAmplitude = 0.025f;

// Number of frames a tone of durationMs lasts at sampleRate (whole frames, rounded down).
std::int64_t ToneFrameCount(std::int32_t durationMs, std::int32_t sampleRate);
// Sample `frame` of the tone: a sine of ToneAmplitude that starts at phase 0. This is what the
// audio output mixes into both channels.
float ToneSample(std::int64_t frame, std::int32_t frequencyHz, std::int32_t sampleRate);
// The whole tone, one channel.
std::vector<float> ToneSamples(std::int32_t frequencyHz, std::int32_t durationMs, std::int32_t sampleRate);
