#include "peak_limiter.h"

#include <algorithm>
#include <cmath>

PeakLimiter::PeakLimiter(float ceiling, std::int32_t sampleRate)
    : ceiling_(ceiling),
      window_(std::max<std::int32_t>(1, std::int32_t(std::lround(AttackSeconds * std::max(sampleRate, 1))))),
      releaseStep_(ReleaseDecibelsPerSecond / 20.0 * std::log(10.0) / std::max(sampleRate, 1)),
      input_(2 * std::size_t(window_), 0.0f),
      needed_(std::size_t(window_), 0.0),
      released_(std::size_t(window_), 0.0),
      minima_(std::size_t(window_), 0)
{}

void PeakLimiter::Process(float* stereo, std::int32_t frames, float* gains)
{
    const std::size_t ring = std::size_t(window_);
    for (std::int32_t i = 0; i < frames; ++i) {
        float& left = stereo[2 * i];
        float& right = stereo[2 * i + 1];
        ++frame_;
        // The frame this one replaces in the rings leaves the window first.
        if (minimaCount_ > 0 && minima_[minimaHead_] <= frame_ - window_) {
            minimaHead_ = (minimaHead_ + 1) % ring;
            --minimaCount_;
        }
        const std::size_t slot = Slot(frame_);
        const double leavingReleased = released_[slot];

        const float peak = std::max(std::abs(left), std::abs(right));
        const double needed = peak > ceiling_ ? std::log(double(ceiling_) / double(peak)) : 0.0;
        input_[2 * slot] = left;
        input_[2 * slot + 1] = right;
        needed_[slot] = needed;

        // The least need of the last window_ frames, this one included.
        while (minimaCount_ > 0 && needed_[Slot(minima_[(minimaHead_ + minimaCount_ - 1) % ring])] >= needed)
            --minimaCount_;
        minima_[(minimaHead_ + minimaCount_) % ring] = frame_;
        ++minimaCount_;
        const double heldMinimum = needed_[Slot(minima_[minimaHead_])];

        lastReleased_ = std::min(heldMinimum, lastReleased_ + releaseStep_);
        released_[slot] = lastReleased_;
        if (slot == 0) {
            // Summed afresh once per round, so that rounding cannot pile up.
            releasedSum_ = 0.0;
            for (const double gain : released_)
                releasedSum_ += gain;
        } else {
            releasedSum_ += lastReleased_ - leavingReleased;
        }

        // Out goes the oldest frame of the window. Every released gain in the ring is at most the
        // least that any frame of its own window needs, and all those windows hold that frame: so
        // is their mean (of the logs, so that the attack is even in decibels).
        const std::size_t oldest = Slot(frame_ + 1);
        const double gain = std::exp(std::min(releasedSum_ / window_, needed_[oldest]));
        left = float(input_[2 * oldest] * gain);
        right = float(input_[2 * oldest + 1] * gain);
        if (gains != nullptr)
            gains[i] = float(gain);
    }
}
