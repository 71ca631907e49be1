#pragma once
#include <cstdint>
#include <vector>

// Sounds a sine tone through the audio output and returns when it has ended; without an audio
// device it waits the same time in silence.
void Beep(std::int32_t frequencyHz, std::int32_t durationMs);

inline constexpr std::int32_t ToneSampleRate = 44100;
// About level with the notes: its RMS (-19.5 dBFS) is that of a dense row of the start-up
// instrument, whose peaks go to about -6 dBFS.
inline constexpr float ToneAmplitude = 0.15f;

// Number of frames a tone of durationMs lasts at sampleRate (whole frames, rounded down).
std::int64_t ToneFrameCount(std::int32_t durationMs, std::int32_t sampleRate);
// Sample `frame` of the tone: a sine of ToneAmplitude that starts at phase 0. This is what the
// audio output mixes into both channels.
float ToneSample(std::int64_t frame, std::int32_t frequencyHz, std::int32_t sampleRate);
// The whole tone, one channel.
std::vector<float> ToneSamples(std::int32_t frequencyHz, std::int32_t durationMs,
                               std::int32_t sampleRate = ToneSampleRate);
