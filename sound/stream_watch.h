#pragma once
// Whether an audio stream is still being played, told from its callbacks alone. A stream stops
// being played in two ways: its callbacks stop (its audio server killed, or a library that stops
// calling without saying so), or it takes its buffers far faster than real time (ALSA's null
// device), which plays nothing and would keep the audio thread busy for good.
//
// The watch is fed the clock's time at each callback and the frames rendered; it reads no clock of
// its own. Expect and the stall question come from other threads than the audio thread's
// callbacks; RestartPace and Callback run on the audio thread only.

#include <atomic>
#include <chrono>
#include <cstdint>

class StreamWatch {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A stream without a callback for this long has stalled, whatever its period; a longer period
    // gets StalledPeriods of them.
    static constexpr std::chrono::milliseconds StallTime{250};
    static constexpr std::int64_t StalledPeriods = 8;
    // A stream whose buffers run this far ahead of the clock is not being played in real time.
    static constexpr std::chrono::seconds UnpacedLead{1};
    // The frames rendered are compared with the time passed over stretches of this length, so that
    // a device clock a little faster than ours does not add up to UnpacedLead over hours.
    static constexpr std::chrono::seconds PaceStretch{10};

    // A stream is about to be started at `now`: its silence counts from now, so that a stream that
    // never calls back is found out like one that stops. Before the stream can call back.
    void Expect(TimePoint now);
    // True once the stream has gone without a callback for longer than its stall limit. Any thread.
    bool HasStalled(TimePoint now) const;

    // The first callback of a new stream comes at `now`: its pace is measured from here.
    // Audio thread, before that callback's Callback.
    void RestartPace(TimePoint now);
    // A callback at `now` that renders `frames` frames at `sampleRate`. False once the stream has
    // run UnpacedLead ahead of the clock. Audio thread.
    bool Callback(TimePoint now, std::int32_t frames, std::int32_t sampleRate);

private:
    // When the audio thread last ran, and the length of its buffers (0 until the first one).
    std::atomic<std::int64_t> lastCallbackNs_{0};
    std::atomic<std::int64_t> periodNs_{0};

    // Audio thread only.
    std::int64_t paceStartNs_ = 0;  // the start of the current stretch
    std::int64_t paceFrames_ = 0;   // frames rendered in it
};
