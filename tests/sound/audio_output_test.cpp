// The audio output against a stream that the test drives by hand, on a clock that the test moves:
// a stream that is served, one that stops being served (its audio server killed) and one that
// takes its buffers far faster than real time (ALSA's null device). The pieces it is made of have
// tests of their own (stream_watch_test, tone_mixer_test, source_slot_test); these test them put
// together, with the window's thread waiting for a tone while the audio thread plays it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audio_output.h"
#include "audio_stream.h"
#include "tone.h"

namespace sound_test {
namespace {

using namespace std::chrono_literals;

// Time as the output sees it: it moves only when the test moves it.
class ManualClock {
public:
    AudioOutput::Clock Function()
    {
        return [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns_.load())); };
    }
    void Advance(std::chrono::nanoseconds step) { ns_.fetch_add(step.count()); }

private:
    std::atomic<std::int64_t> ns_{1'000'000'000'000};
};

// What the fake output knows and does, shared between the test and the device the output owns.
// Open runs on whichever thread the output opens from, so everything here is atomic.
struct FakeOutputState {
    std::atomic<bool> Present{true};  // false: the audio server is gone
    std::atomic<std::int32_t> AcceptedRate{44100};
    std::atomic<int> Attempts{0};
    std::atomic<std::int32_t> FirstRateAsked{0};  // of the latest attempt
    std::atomic<int> RatesAsked{0};
};

class FakeStream final : public AudioStream {
public:
    explicit FakeStream(std::int32_t rate) : rate_(rate) {}
    std::int32_t SampleRate() const override { return rate_; }

private:
    std::int32_t rate_;
};

// The stream itself makes no calls: the test calls the output's Fill as the audio thread would.
class FakeDevice final : public AudioDevice {
public:
    explicit FakeDevice(std::shared_ptr<FakeOutputState> state) : state_(std::move(state)) {}
    std::unique_ptr<AudioStream> Open(AudioStreamClient& client, std::span<const std::int32_t> rates) override
    {
        state_->Attempts.fetch_add(1);
        state_->FirstRateAsked.store(rates.empty() ? 0 : rates.front());
        state_->RatesAsked.store(int(rates.size()));
        if (!state_->Present.load())
            return nullptr;
        for (const std::int32_t rate : rates) {
            if (rate != state_->AcceptedRate.load())
                continue;
            client.Starting(rate);
            return std::make_unique<FakeStream>(rate);
        }
        return nullptr;
    }

private:
    std::shared_ptr<FakeOutputState> state_;
};

// Renders a constant, so that the tone can be told apart from what lies under it.
class ConstantSource final : public AudioSource {
public:
    static constexpr float Level = 0.125f;
    void Render(float* stereo, std::int32_t frames) override { std::fill(stereo, stereo + 2 * frames, Level); }
    void Resume() override { Resumes.fetch_add(1); }
    std::atomic<int> Resumes{0};
};

// PlayTone on a thread of its own, as the window would call it while the audio thread runs.
class ToneCall {
public:
    // `release` ends a call that has not returned by the end of the test: it moves the clock past
    // the tone's time-out, so that a failing test fails rather than hangs.
    ToneCall(AudioOutput& output, std::int32_t hz, std::int32_t ms, std::function<void()> release)
        : release_(std::move(release)), thread_([this, &output, hz, ms] {
              played_.store(output.PlayTone(hz, ms));
              returned_.store(true);
          })
    {}
    ~ToneCall()
    {
        if (!Returned())
            release_();
        thread_.join();
    }
    bool Returned() const { return returned_.load(); }
    bool Played() const { return played_.load(); }
    // Waits a generous real time for the call to return.
    bool WaitForReturn() const
    {
        for (int i = 0; i < 10'000 && !Returned(); ++i)
            std::this_thread::sleep_for(1ms);
        return Returned();
    }

private:
    std::function<void()> release_;
    std::atomic<bool> played_{false};
    std::atomic<bool> returned_{false};
    std::thread thread_;
};

class AudioOutputTest : public ::testing::Test {
protected:
    // The output, opened on the fake device, and a buffer of `frames` frames.
    void Start(std::int32_t rate = 44100, std::int32_t frames = 512)
    {
        state_->AcceptedRate.store(rate);
        rate_ = rate;
        frames_ = frames;
        buffer_.assign(std::size_t(2 * frames), 0.0f);
        output_ = std::make_unique<AudioOutput>(std::make_unique<FakeDevice>(state_), clock_.Function());
        ASSERT_TRUE(output_->Open());
    }

    std::function<void()> Release()
    {
        return [this] { clock_.Advance(1h); };
    }

    std::chrono::nanoseconds Period() const
    {
        return std::chrono::nanoseconds(std::int64_t(frames_) * 1'000'000'000 / rate_);
    }

    // One callback of the stream, `timeStep` after the one before (a real device: one period).
    bool Serve(std::chrono::nanoseconds timeStep)
    {
        clock_.Advance(timeStep);
        return output_->Fill(buffer_.data(), frames_);
    }
    bool Serve() { return Serve(Period()); }

    // Serves until the buffer holds more than the source (the tone has begun, at its first
    // frame); false when that does not happen in `limit` buffers.
    bool ServeUntilTheToneBegins(int limit = 20'000)
    {
        for (int i = 0; i < limit; ++i) {
            EXPECT_TRUE(Serve());
            if (!BufferIsOnlyTheSource())
                return true;
            std::this_thread::sleep_for(100us);  // the window's thread has yet to ask for it
        }
        return false;
    }

    bool BufferIsOnlyTheSource() const
    {
        const float under = withSource_ ? ConstantSource::Level : 0.0f;
        return std::all_of(buffer_.begin(), buffer_.end(), [&](float s) { return s == under; });
    }

    ManualClock clock_;
    std::shared_ptr<FakeOutputState> state_ = std::make_shared<FakeOutputState>();
    std::unique_ptr<AudioOutput> output_;
    bool withSource_ = false;  // a ConstantSource is attached
    std::int32_t rate_ = 44100, frames_ = 512;
    std::vector<float> buffer_;
};

TEST_F(AudioOutputTest, TheToneIsMixedOverTheSourceOnTheAudioThreadAndPlayToneReturnsAfterItsLastFrame)
{
    struct Case {
        std::int32_t Rate, Frames;
    };
    // Buffers shorter than the tone, and a stream that got 48 kHz with buffers longer than it.
    const Case cases[] = {{44100, 64}, {48000, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Frames) + " frames a buffer at " + std::to_string(c.Rate) + " Hz");
        Start(c.Rate, c.Frames);
        ConstantSource source;
        withSource_ = true;
        output_->Attach(&source);
        const std::int64_t toneFrames = ToneFrameCount(50, c.Rate);

        std::vector<float> heard;  // from the buffer in which the tone begins
        {
            ToneCall call(*output_, 1000, 50, Release());
            ASSERT_TRUE(ServeUntilTheToneBegins());
            heard.insert(heard.end(), buffer_.begin(), buffer_.end());
            while (std::int64_t(heard.size() / 2) < toneFrames) {
                // The call waits for the audio thread to play the last frame; until then it may not return.
                EXPECT_FALSE(call.Returned());
                ASSERT_TRUE(Serve());
                heard.insert(heard.end(), buffer_.begin(), buffer_.end());
            }
            ASSERT_TRUE(call.WaitForReturn());
            EXPECT_TRUE(call.Played());
        }
        // Once only.
        ASSERT_TRUE(Serve());
        heard.insert(heard.end(), buffer_.begin(), buffer_.end());

        std::int64_t mismatches = 0;
        for (std::int64_t frame = 0; frame < std::int64_t(heard.size() / 2); ++frame) {
            const float tone = frame < toneFrames ? ToneSample(frame, 1000, c.Rate) : 0.0f;
            const float expected = ConstantSource::Level + tone;
            mismatches += heard[std::size_t(2 * frame)] != expected;
            mismatches += heard[std::size_t(2 * frame + 1)] != expected;
        }
        EXPECT_EQ(mismatches, 0);
        output_->Detach(&source);
        withSource_ = false;
    }
}

TEST_F(AudioOutputTest, AStreamThatIsNoLongerServedCountsAsNoOutputAndItsToneIsNotWaitedFor)
{
    enum class StopTime { BeforeTheTone, DuringTheTone };
    struct Case {
        const char* What;
        StopTime When;
        std::function<void()> Stop;
    };
    // Its callbacks stop for longer than the watch allows, but well short of the tone's
    // one-second time-out; or the library says that it has finished the stream.
    const auto callbacksStop = [this] { clock_.Advance(AudioOutput::StallTime + 50ms); };
    const auto libraryFinishes = [this] { output_->Finished(); };
    const Case cases[] = {
        {"callbacks stop before the tone", StopTime::BeforeTheTone, callbacksStop},
        {"callbacks stop during the tone", StopTime::DuringTheTone, callbacksStop},
        {"the library finishes the stream before the tone", StopTime::BeforeTheTone, libraryFinishes},
        {"the library finishes the stream during the tone", StopTime::DuringTheTone, libraryFinishes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Start();
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(Serve());
        ASSERT_TRUE(output_->IsRunning());
        {
            std::optional<ToneCall> call;
            if (c.When == StopTime::DuringTheTone) {
                call.emplace(*output_, 1000, 50, Release());
                ASSERT_TRUE(ServeUntilTheToneBegins());
            }
            c.Stop();
            if (c.When == StopTime::BeforeTheTone)
                call.emplace(*output_, 1000, 50, Release());
            // Nothing moves the clock on to the time-out: only the watch can end the wait.
            EXPECT_TRUE(call->WaitForReturn());
            EXPECT_FALSE(call->Played());
        }
        EXPECT_FALSE(output_->IsRunning());
        // Should the stream call again after all, the tone that was given up on is not heard.
        Serve();
        EXPECT_TRUE(BufferIsOnlyTheSource());
    }
}

TEST_F(AudioOutputTest, AStreamThatRunsAheadOfTheClockIsStoppedAndCountsAsNoOutput)
{
    Start();
    ConstantSource source;
    output_->Attach(&source);
    std::int64_t frames = 0;
    bool more = true;
    while (more && frames < 60 * rate_) {
        more = Serve(0ns);  // no time passes between callbacks
        frames += frames_;
    }
    EXPECT_FALSE(more) << "the stream was still called after " << frames / rate_ << " s of sound";
    // The buffer that stops the stream is silence, not the source.
    EXPECT_TRUE(std::all_of(buffer_.begin(), buffer_.end(), [](float s) { return s == 0.0f; }));
    EXPECT_FALSE(output_->IsRunning());
    {
        ToneCall call(*output_, 1000, 50, Release());
        EXPECT_TRUE(call.WaitForReturn());
        EXPECT_FALSE(call.Played());
    }
    output_->Detach(&source);
}

TEST_F(AudioOutputTest, AStreamPlayedInRealTimeStaysServed)
{
    // Four 4096-frame buffers at once, then four periods (372 ms) of nothing: longer than the stall
    // time, shorter than the eight periods that the stream's own buffers allow. The first four come
    // as the stream starts.
    const int buffersAtOnce = 4;
    Start(44100, 4096);
    for (int i = 0; i < buffersAtOnce; ++i)
        ASSERT_TRUE(Serve(0ns));
    const std::int64_t rounds = std::chrono::nanoseconds(2min).count() / (Period().count() * buffersAtOnce);
    bool served = true, running = true;
    for (std::int64_t round = 0; round < rounds && served && running; ++round) {
        clock_.Advance(Period() * buffersAtOnce);
        running = output_->IsRunning();  // asked at the longest silence
        for (int i = 0; i < buffersAtOnce && served; ++i)
            served = Serve(0ns);
    }
    EXPECT_TRUE(served);
    EXPECT_TRUE(running);
    EXPECT_TRUE(output_->IsRunning());
}

TEST_F(AudioOutputTest, TheNextSoundTriesTheOutputAgainAtMostOnceASecondAndARestartedServerIsUsed)
{
    Start();
    ConstantSource source;
    withSource_ = true;
    output_->Attach(&source);
    ASSERT_TRUE(Serve());
    EXPECT_EQ(source.Resumes.load(), 1);  // the first stream too: the source was there before it
    EXPECT_EQ(state_->Attempts.load(), 1);
    EXPECT_EQ(state_->RatesAsked.load(), 2);  // 44.1 kHz, else 48 kHz

    // The server goes away.
    state_->Present.store(false);
    clock_.Advance(2s);
    EXPECT_FALSE(output_->IsRunning());
    EXPECT_FALSE(output_->Open());
    EXPECT_EQ(state_->Attempts.load(), 2);

    // A note every few milliseconds while it is away costs no further attempt within the second.
    for (int note = 0; note < 50; ++note) {
        output_->OpenInBackground();
        clock_.Advance(10ms);
    }
    EXPECT_FALSE(output_->Open());
    EXPECT_EQ(state_->Attempts.load(), 2);

    // It comes back; the first sound after the second is up brings the stream back, at the rate
    // that the source was built for.
    state_->Present.store(true);
    clock_.Advance(1s);
    output_->OpenInBackground();
    bool running = false;
    for (int i = 0; i < 10'000 && !running; ++i) {
        std::this_thread::sleep_for(1ms);
        running = output_->IsRunning();
    }
    ASSERT_TRUE(running);
    EXPECT_EQ(state_->Attempts.load(), 3);
    EXPECT_EQ(state_->RatesAsked.load(), 1);
    EXPECT_EQ(state_->FirstRateAsked.load(), output_->SampleRate());

    // The source hears that the time in between was not rendered, and the tone is heard again.
    {
        ToneCall call(*output_, 1000, 50, Release());
        ASSERT_TRUE(ServeUntilTheToneBegins());
        EXPECT_EQ(source.Resumes.load(), 2);
        for (int i = 0; i < 10 && !call.Returned(); ++i)
            ASSERT_TRUE(Serve());
        ASSERT_TRUE(call.WaitForReturn());
        EXPECT_TRUE(call.Played());
    }
    output_->Detach(&source);
}

}  // namespace
}  // namespace sound_test
