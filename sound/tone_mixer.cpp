/*
 * Implements the request-number handshake between the two threads. Request stores frequency and
 * length and then raises request_ with release ordering, so MixInto, loading request_ with
 * acquire, sees a new number together with its settings and starts that tone again from frame 0.
 * MixInto echoes the number into done_ once the last frame is mixed, and that is what IsPlayed
 * compares against.
 */
#include "tone_mixer.h"

#include "tone.h"

std::uint64_t ToneMixer::Request(std::int32_t frequencyHz, std::int64_t frames)
{
    frequency_.store(frequencyHz, std::memory_order_relaxed);
    frames_.store(frames, std::memory_order_relaxed);
    return request_.fetch_add(1, std::memory_order_release) + 1;
}

bool ToneMixer::IsPlayed(std::uint64_t request) const
{
    return done_.load(std::memory_order_acquire) == request;
}

void ToneMixer::Abandon(std::uint64_t request)
{
    abandoned_.store(request, std::memory_order_relaxed);
}

void ToneMixer::MixInto(float* stereo, std::int32_t frames, std::int32_t sampleRate)
{
    const std::uint64_t request = request_.load(std::memory_order_acquire);
    if (request != serving_) {
        serving_ = request;
        servingFrequency_ = frequency_.load(std::memory_order_relaxed);
        servingFrames_ = frames_.load(std::memory_order_relaxed);
        position_ = 0;
    }
    // Numbers only grow, so abandoning request n also skips every earlier request still being
    // served; a tone already finished is not mixed again.
    if (done_.load(std::memory_order_relaxed) == serving_ || serving_ <= abandoned_.load(std::memory_order_relaxed))
        return;
    for (std::int32_t i = 0; i < frames && position_ < servingFrames_; ++i, ++position_) {
        const float sample = ToneSample(position_, servingFrequency_, sampleRate);
        stereo[2 * i] += sample;
        stereo[2 * i + 1] += sample;
    }
    if (position_ >= servingFrames_)
        done_.store(serving_, std::memory_order_release);
}
