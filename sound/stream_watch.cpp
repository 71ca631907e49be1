/*
 * Judges a stream from the times fed to it. Expect and Callback stamp lastCallbackNs_, Callback
 * also records the buffer length and tracks the pace within stretches, and HasStalled compares the
 * silence with the stall limit.
 */
#include "stream_watch.h"

#include <algorithm>

namespace {

constexpr std::int64_t Ns(std::chrono::nanoseconds duration)
{
    return duration.count();
}

std::int64_t Ns(StreamWatch::TimePoint time)
{
    return Ns(time.time_since_epoch());
}

}  // namespace

void StreamWatch::Expect(TimePoint now)
{
    periodNs_.store(0, std::memory_order_relaxed);
    lastCallbackNs_.store(Ns(now), std::memory_order_release);
}

bool StreamWatch::HasStalled(TimePoint now) const
{
    const std::int64_t silentFor = Ns(now) - lastCallbackNs_.load(std::memory_order_acquire);
    // For example, 1024 frames at 48 kHz give a 21.3 ms period, and eight of those are 171 ms, so
    // the limit is 250 ms. 8192 frames give a limit of 1365 ms. The period stays 0 until the first
    // callback.
    const std::int64_t limit = std::max(Ns(StallTime), StalledPeriods * periodNs_.load(std::memory_order_relaxed));
    return silentFor > limit;
}

void StreamWatch::RestartPace(TimePoint now)
{
    paceStartNs_ = Ns(now);
    paceFrames_ = 0;
}

bool StreamWatch::Callback(TimePoint now, std::int32_t frames, std::int32_t sampleRate)
{
    const std::int64_t nowNs = Ns(now);
    lastCallbackNs_.store(nowNs, std::memory_order_release);
    periodNs_.store(std::int64_t(frames) * 1'000'000'000 / sampleRate, std::memory_order_relaxed);

    // A device plays its buffers in real time, at most its buffer's length ahead of the clock.
    if (nowNs - paceStartNs_ > Ns(PaceStretch)) {
        paceStartNs_ = nowNs;
        paceFrames_ = 0;
    }
    paceFrames_ += frames;
    // For example, 96000 frames at 48 kHz taken within 0.5 s give a lead of 1.5 s, which is more
    // than UnpacedLead, so the result is false.
    const std::int64_t leadNs = paceFrames_ * 1'000'000'000 / sampleRate - (nowNs - paceStartNs_);
    return leadNs <= Ns(UnpacedLead);
}
