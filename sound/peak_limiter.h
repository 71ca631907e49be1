#pragma once
// Keeps a stereo signal under a ceiling without clipping it. Where a peak would cross the
// ceiling the gain is brought down smoothly over the frames before it (the signal leaves
// LookAheadFrames - 1 frames late for that), and it comes back up over ReleaseSeconds once the
// peaks are gone. A signal that stays under the ceiling passes unchanged, only late.
// Real-time safe: no allocation, no locks.

#include <array>
#include <cstdint>

class PeakLimiter {
public:
    static constexpr std::int32_t LookAheadFrames = 64;
    static constexpr double ReleaseSeconds = 0.2;

    PeakLimiter(float ceiling, std::int32_t sampleRate);

    // Interleaved stereo, in place.
    void Process(float* stereo, std::int32_t frames);

private:
    void FindWindowMinimum();

    float ceiling_;
    double releaseFactor_;  // what remains of the gain's distance below 1 after a frame
    // Rings over the last LookAheadFrames frames, at position_ the newest: the input, the gain
    // each frame needs, and the gain after release, whose mean is what is applied.
    std::array<float, 2 * LookAheadFrames> input_{};
    std::array<double, LookAheadFrames> needed_;
    std::array<double, LookAheadFrames> released_;
    double releasedSum_ = LookAheadFrames;
    double lastReleased_ = 1.0;
    // The smallest gain needed within the window and how many frames ago it entered.
    double windowMinimum_ = 1.0;
    std::int32_t minimumAge_ = 0;
    std::int32_t position_ = 0;
};
