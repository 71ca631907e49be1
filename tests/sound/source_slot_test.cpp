// The slot for the source that the audio thread renders: which source is heard after attaching
// and detaching, when a source hears that a new stream starts, and that Detach waits for a Render
// under way, so that the synthesizer is never destroyed under the audio thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "source_slot.h"

namespace sound_test {
namespace {

using namespace std::chrono_literals;

// Renders its own level, so that the buffer tells which source was heard.
class LevelSource final : public AudioSource {
public:
    explicit LevelSource(float level) : level_(level) {}
    void Render(float* stereo, std::int32_t frames) override { std::fill(stereo, stereo + 2 * frames, level_); }
    void Resume() override { ++Resumes; }
    int Resumes = 0;

private:
    float level_;
};

TEST(SourceSlotTest, TheLastSourceAttachedIsHeardUntilItIsDetachedAndHearsOfEachNewStream)
{
    LevelSource a(0.25f), b(0.5f);
    struct Step {
        const char* What;
        enum { None, AttachA, AttachB, DetachA, DetachB } Action;
        bool StreamIsNew;
        float Heard;  // in every sample
        int ResumesOfA, ResumesOfB;
    };
    const Step steps[] = {
        {"no source: silence", Step::None, true, 0.0f, 0, 0},
        {"attached after its stream started", Step::AttachA, false, 0.25f, 0, 0},
        {"a new stream", Step::None, true, 0.25f, 1, 0},
        {"the same stream", Step::None, false, 0.25f, 1, 0},
        {"another source replaces it", Step::AttachB, false, 0.5f, 1, 0},
        {"detaching one that is not attached leaves the other", Step::DetachA, false, 0.5f, 1, 0},
        {"a new stream again", Step::None, true, 0.5f, 1, 1},
        {"detached: silence", Step::DetachB, false, 0.0f, 1, 1},
        {"a new stream, nobody to tell", Step::None, true, 0.0f, 1, 1},
    };
    SourceSlot slot;
    const std::int32_t frames = 256;
    std::vector<float> buffer(2 * frames);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        switch (step.Action) {
        case Step::None:
            break;
        case Step::AttachA:
            slot.Attach(&a);
            break;
        case Step::AttachB:
            slot.Attach(&b);
            break;
        case Step::DetachA:
            slot.Detach(&a);
            break;
        case Step::DetachB:
            slot.Detach(&b);
            break;
        }
        std::fill(buffer.begin(), buffer.end(), -1.0f);  // what the library's buffer held before
        slot.Render(buffer.data(), frames, step.StreamIsNew);
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), step.Heard), std::ptrdiff_t(buffer.size()));
        EXPECT_EQ(a.Resumes, step.ResumesOfA);
        EXPECT_EQ(b.Resumes, step.ResumesOfB);
    }
}

// Stays inside Render until the test lets it go.
class HeldSource final : public AudioSource {
public:
    void Render(float* stereo, std::int32_t frames) override
    {
        inside.store(true);
        while (!letGo.load())
            std::this_thread::yield();
        std::fill(stereo, stereo + 2 * frames, 0.0f);
    }
    std::atomic<bool> inside{false}, letGo{false};
};

TEST(SourceSlotTest, DetachReturnsOnlyOnceARenderUnderWayHasFinished)
{
    HeldSource source;
    SourceSlot slot;
    slot.Attach(&source);
    std::thread audio([&] {
        std::vector<float> buffer(2 * 64);
        slot.Render(buffer.data(), 64, false);
    });
    while (!source.inside.load())
        std::this_thread::yield();

    std::atomic<bool> detached{false};
    std::thread owner([&] {
        slot.Detach(&source);
        detached.store(true);
    });
    // However long the owner runs, it must not get past Detach while Render is under way. (On a
    // busy machine it may not have started in this time: then the check proves nothing, and
    // fails nothing either.)
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(detached.load());
    source.letGo.store(true);
    owner.join();
    audio.join();
    EXPECT_TRUE(detached.load());
}

}  // namespace
}  // namespace sound_test
