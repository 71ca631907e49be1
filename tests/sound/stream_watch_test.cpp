// The watch over a stream, fed by hand: the times of the callbacks on a clock that only the test
// moves, and the frames of each. A stream that stalls, one that runs far ahead of real time (ALSA's
// null device) and devices that play in real time in their own ways.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "stream_watch.h"

namespace sound_test {
namespace {

using namespace std::chrono_literals;
using TimePoint = StreamWatch::TimePoint;

constexpr TimePoint Start = TimePoint(1'000'000s);

std::chrono::nanoseconds Period(std::int32_t frames, std::int32_t rate)
{
    return std::chrono::nanoseconds(std::int64_t(frames) * 1'000'000'000 / rate);
}

TEST(StreamWatchTest, AStreamHasStalledOnceItsCallbacksStopForTheStallTimeOrEightOfItsPeriods)
{
    struct Case {
        const char* What;
        std::int32_t Frames, Rate;  // of the stream's buffers; 0 frames: it never calls back
        std::chrono::nanoseconds Limit;
    };
    const Case cases[] = {
        {"a stream that never calls back", 0, 48000, 250ms},
        {"25 ms buffers: the stall time", 1200, 48000, 250ms},
        {"512 frames at 44.1 kHz: the stall time", 512, 44100, 250ms},
        {"50 ms buffers: eight periods", 2400, 48000, 400ms},
        {"100 ms buffers: eight periods", 4800, 48000, 800ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        StreamWatch watch;
        watch.Expect(Start);
        TimePoint last = Start;
        if (c.Frames > 0) {
            // Served for a while, one buffer a period.
            watch.RestartPace(Start);
            for (int i = 0; i < 20; ++i) {
                last += Period(c.Frames, c.Rate);
                ASSERT_TRUE(watch.Callback(last, c.Frames, c.Rate));
                EXPECT_FALSE(watch.HasStalled(last));
            }
        }
        EXPECT_FALSE(watch.HasStalled(last + c.Limit));
        EXPECT_TRUE(watch.HasStalled(last + c.Limit + 1ns));
        // A callback after all: served again.
        const TimePoint late = last + 10s;
        watch.Callback(late, 512, 48000);
        EXPECT_FALSE(watch.HasStalled(late));
    }
}

TEST(StreamWatchTest, TheNextStreamIsWatchedFromItsStartWithoutThePeriodOfTheLastOne)
{
    StreamWatch watch;
    watch.Expect(Start);
    watch.RestartPace(Start);
    const std::int32_t longBuffer = 4800, rate = 48000;  // 100 ms: the limit is 800 ms
    TimePoint now = Start;
    for (int i = 0; i < 5; ++i) {
        now += Period(longBuffer, rate);
        ASSERT_TRUE(watch.Callback(now, longBuffer, rate));
    }
    // The stream stops; the next one is opened much later and never calls back.
    now += 1h;
    watch.Expect(now);
    EXPECT_FALSE(watch.HasStalled(now + StreamWatch::StallTime));
    EXPECT_TRUE(watch.HasStalled(now + StreamWatch::StallTime + 1ns));
}

TEST(StreamWatchTest, AStreamThatRunsAheadOfTheClockIsNoLongerPacedOnceItLeadsByASecond)
{
    struct Case {
        const char* What;
        double TimePerPeriod;  // of the clock, for each period of sound
    };
    const Case cases[] = {
        {"no time passes between callbacks", 0.0},
        {"a hundred times real time", 0.01},
        {"three times real time", 1.0 / 3.0},
    };
    const std::int32_t frames = 512, rate = 44100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        StreamWatch watch;
        watch.Expect(Start);
        watch.RestartPace(Start);
        const auto step =
            std::chrono::nanoseconds(std::int64_t(double(Period(frames, rate).count()) * c.TimePerPeriod));
        TimePoint now = Start;
        std::int64_t sound = 0;
        bool paced = true;
        while (paced && sound < 60 * rate) {
            now += step;
            paced = watch.Callback(now, frames, rate);
            sound += frames;
        }
        EXPECT_FALSE(paced) << "still paced after " << sound / rate << " s of sound";
        // Lead = sound x (1 - time per period): one second of it, give or take a buffer.
        const double seconds = double(sound) / rate;
        EXPECT_NEAR(seconds * (1.0 - c.TimePerPeriod), 1.0, 0.05);
        // Running ahead is no stall: the callbacks came.
        EXPECT_FALSE(watch.HasStalled(now));
    }
}

TEST(StreamWatchTest, AStreamPlayedInRealTimeStaysPacedAndNeverStalls)
{
    struct Case {
        const char* What;
        std::chrono::minutes Length;
        std::int32_t Frames;
        // How the device takes its buffers: how many at once, and how fast its clock runs.
        int BuffersAtOnce;
        double DeviceSpeed;
        std::int32_t PrefillBuffers;
    };
    const Case cases[] = {
        {"one buffer a period", 2min, 512, 1, 1.0, 0},
        // Over the whole time it gets 2.4 s ahead.
        {"a device clock 0.2 % fast", 20min, 512, 1, 1.002, 0},
        {"half a second buffered at the start", 2min, 512, 1, 1.0, 43},
        {"sixteen buffers at once, then sixteen periods of nothing", 2min, 512, 16, 1.0, 0},
        // 372 ms of silence at a time: longer than the stall time, shorter than eight periods. The
        // first four come at the start, before which the watch knows no period.
        {"4096-frame buffers four at once", 2min, 4096, 4, 1.0, 4},
    };
    const std::int32_t rate = 44100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        StreamWatch watch;
        watch.Expect(Start);
        watch.RestartPace(Start);
        TimePoint now = Start;
        bool paced = true, stalled = false;
        for (int i = 0; i < c.PrefillBuffers; ++i)
            ASSERT_TRUE(watch.Callback(now, c.Frames, rate));
        const auto period = Period(c.Frames, rate);
        const std::int64_t rounds = std::chrono::nanoseconds(c.Length).count() / (period.count() * c.BuffersAtOnce);
        const auto wait =
            std::chrono::nanoseconds(std::int64_t(double(period.count()) * c.BuffersAtOnce / c.DeviceSpeed));
        for (std::int64_t round = 0; round < rounds && paced && !stalled; ++round) {
            now += wait;
            stalled = watch.HasStalled(now);  // asked at the longest silence
            for (int i = 0; i < c.BuffersAtOnce && paced; ++i)
                paced = watch.Callback(now, c.Frames, rate);
        }
        EXPECT_TRUE(paced);
        EXPECT_FALSE(stalled);
    }
}

TEST(StreamWatchTest, ANewStreamIsPacedFromItsOwnStart)
{
    // Two streams, the second opened right after the first, that each run 0.9 s ahead at the start
    // (a device that fills its buffers when it opens): each is within the lead, though the two
    // together are not.
    const std::int32_t frames = 512, rate = 44100;
    const int buffers = int(0.9 * rate / frames);
    StreamWatch watch;
    TimePoint now = Start;
    for (int stream = 0; stream < 2; ++stream) {
        SCOPED_TRACE("stream " + std::to_string(stream + 1));
        now += 10ms;
        watch.Expect(now);
        watch.RestartPace(now);
        for (int i = 0; i < buffers; ++i)
            ASSERT_TRUE(watch.Callback(now, frames, rate));
    }
    // Going on at zero time, the second one goes past the lead within a fifth of a second.
    bool paced = true;
    for (int i = 0; i < int(0.2 * rate / frames) && paced; ++i)
        paced = watch.Callback(now, frames, rate);
    EXPECT_FALSE(paced);
}

}  // namespace
}  // namespace sound_test
