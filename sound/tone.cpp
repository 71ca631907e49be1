#include "tone.h"

#include <cmath>
#include <numbers>

std::int64_t ToneFrameCount(std::int32_t durationMs, std::int32_t sampleRate)
{
    if (durationMs <= 0 || sampleRate <= 0)
        return 0;
    return std::int64_t(durationMs) * sampleRate / 1000;
}

float ToneSample(std::int64_t frame, std::int32_t frequencyHz, std::int32_t sampleRate)
{
    if (sampleRate <= 0)
        return 0.0f;
    // The phase is reduced to whole periods in integers, so a long tone keeps its pitch exactly.
    // The frame is reduced first so that the product stays inside 64 bits for any frequency.
    const std::int64_t cycleFrames = (frame % sampleRate) * frequencyHz % sampleRate;
    const double phase = 2.0 * std::numbers::pi * double(cycleFrames) / double(sampleRate);
    return float(ToneAmplitude * std::sin(phase));
}

std::vector<float> ToneSamples(std::int32_t frequencyHz, std::int32_t durationMs, std::int32_t sampleRate)
{
    std::vector<float> samples(std::size_t(ToneFrameCount(durationMs, sampleRate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = ToneSample(std::int64_t(i), frequencyHz, sampleRate);
    return samples;
}
