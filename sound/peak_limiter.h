#pragma once
// Keeps a stereo signal under a ceiling without clipping it, and without audible pumping. Where a
// peak would cross the ceiling the gain is brought down over the AttackSeconds before it, evenly
// in decibels (the signal leaves LatencyFrames() late for that), and it comes back up at
// ReleaseDecibelsPerSecond once the peaks are gone: every change of the gain takes tens of
// milliseconds at least, so held chords keep their swell instead of being flattened note by note.
// A signal that stays under the ceiling passes unchanged, only late.
// Real-time safe: memory is taken only by the constructor; no locks.

#include <cstdint>
#include <vector>

class PeakLimiter {
public:
    static constexpr double AttackSeconds = 0.05;
    static constexpr double ReleaseDecibelsPerSecond = 40.0;

    PeakLimiter(float ceiling, std::int32_t sampleRate);

    // How many frames late the signal leaves.
    std::int32_t LatencyFrames() const { return window_ - 1; }

    // Interleaved stereo, in place. When `gains` is given, it receives the gain applied to each
    // frame (for measuring the limiter).
    void Process(float* stereo, std::int32_t frames, float* gains = nullptr);

private:
    // Rings over the last window_ frames, indexed by frame number modulo window_.
    std::size_t Slot(std::int64_t frame) const { return std::size_t(frame % window_); }

    float ceiling_;
    std::int32_t window_;  // the attack in frames: look-ahead, minimum hold and smoothing
    double releaseStep_;   // how far the log gain may rise in a frame
    std::int64_t frame_ = -1;
    std::vector<float> input_;      // the delayed input, stereo
    std::vector<double> needed_;    // log of the gain each frame needs, at most 0
    std::vector<double> released_;  // the held minimum after release, whose mean is applied
    double releasedSum_ = 0.0;
    double lastReleased_ = 0.0;
    // The frames whose needed gain may still be the window's least, oldest first, their needs
    // rising: a ring of window_ frame numbers from minimaHead_, minimaCount_ long.
    std::vector<std::int64_t> minima_;
    std::size_t minimaHead_ = 0;
    std::size_t minimaCount_ = 0;
};
