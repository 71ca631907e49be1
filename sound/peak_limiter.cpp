#include "peak_limiter.h"

#include <algorithm>
#include <cmath>

PeakLimiter::PeakLimiter(float ceiling, std::int32_t sampleRate)
    : ceiling_(ceiling), releaseFactor_(std::exp(-1.0 / (ReleaseSeconds * std::max(sampleRate, 1))))
{
    needed_.fill(1.0);
    released_.fill(1.0);
}

void PeakLimiter::FindWindowMinimum()
{
    windowMinimum_ = 1.0;
    minimumAge_ = 0;
    for (std::int32_t age = 0; age < LookAheadFrames; ++age) {
        const double needed = needed_[std::size_t((position_ - age + LookAheadFrames) % LookAheadFrames)];
        if (needed < windowMinimum_) {
            windowMinimum_ = needed;
            minimumAge_ = age;
        }
    }
}

void PeakLimiter::Process(float* stereo, std::int32_t frames)
{
    for (std::int32_t i = 0; i < frames; ++i) {
        float& left = stereo[2 * i];
        float& right = stereo[2 * i + 1];
        position_ = (position_ + 1) % LookAheadFrames;
        const std::size_t slot = std::size_t(position_);
        const double leavingReleased = released_[slot];

        const float peak = std::max(std::abs(left), std::abs(right));
        const double needed = peak > ceiling_ ? double(ceiling_) / double(peak) : 1.0;
        input_[2 * slot] = left;
        input_[2 * slot + 1] = right;
        needed_[slot] = needed;
        if (needed <= windowMinimum_) {
            windowMinimum_ = needed;
            minimumAge_ = 0;
        } else if (++minimumAge_ >= LookAheadFrames) {
            FindWindowMinimum();
        }

        lastReleased_ = std::min(windowMinimum_, 1.0 - (1.0 - lastReleased_) * releaseFactor_);
        released_[slot] = lastReleased_;
        if (position_ == 0) {
            // Summed afresh once per round, so that rounding cannot pile up.
            releasedSum_ = 0.0;
            for (const double gain : released_)
                releasedSum_ += gain;
        } else {
            releasedSum_ += lastReleased_ - leavingReleased;
        }

        // Out goes the oldest frame of the window. Every released gain in the ring is at most the
        // least that any frame of its own window needs, and all those windows hold that frame: so
        // is their mean.
        const std::size_t oldest = std::size_t((position_ + 1) % LookAheadFrames);
        const double gain = std::min(releasedSum_ / LookAheadFrames, needed_[oldest]);
        left = float(input_[2 * oldest] * gain);
        right = float(input_[2 * oldest + 1] * gain);
    }
}
