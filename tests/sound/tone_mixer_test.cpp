// The tone's hand-over, with the test in the place of both threads: it asks for a tone as the
// window does and mixes buffers as the audio thread does, so that every buffer's samples and the
// moment the tone counts as played can be checked exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tone.h"
#include "tone_mixer.h"

namespace sound_test {
namespace {

// What lies under the tone in every buffer, so that the tone is seen to be added to it.
constexpr float Under = 0.125f;

// Buffers mixed one after the other, both channels, as one stream of frames.
class Mixing {
public:
    Mixing(ToneMixer& mixer, std::int32_t frames, std::int32_t rate) : mixer_(mixer), frames_(frames), rate_(rate) {}

    // Mixes the next buffer and appends it to Heard.
    void Buffer()
    {
        std::vector<float> buffer(std::size_t(2 * frames_), Under);
        mixer_.MixInto(buffer.data(), frames_, rate_);
        Heard.insert(Heard.end(), buffer.begin(), buffer.end());
    }
    std::int64_t FramesHeard() const { return std::int64_t(Heard.size() / 2); }

    // Frames in [from, to) that differ, in either channel, from the tone of `frequencyHz` begun at
    // frame `toneStart` and `toneFrames` long, over Under.
    std::int64_t Mismatches(std::int64_t from, std::int64_t to, std::int32_t frequencyHz, std::int64_t toneStart,
                            std::int64_t toneFrames) const
    {
        std::int64_t mismatches = 0;
        for (std::int64_t frame = from; frame < to; ++frame) {
            const std::int64_t t = frame - toneStart;
            const float expected = Under + (t >= 0 && t < toneFrames ? ToneSample(t, frequencyHz, rate_) : 0.0f);
            mismatches += Heard[std::size_t(2 * frame)] != expected || Heard[std::size_t(2 * frame + 1)] != expected;
        }
        return mismatches;
    }

    std::vector<float> Heard;

private:
    ToneMixer& mixer_;
    std::int32_t frames_, rate_;
};

TEST(ToneMixerTest, TheToneIsAddedFromItsFirstFrameToItsLastAndCountsAsPlayedWithTheBufferThatEndsIt)
{
    struct Case {
        std::int32_t Rate, Frames;
    };
    // Buffers shorter than the tone, one that ends inside it, one whose second ends a frame before
    // the tone's last (2,205 frames), one that holds it exactly, and one longer than the tone, at
    // both rates a stream gets.
    const Case cases[] = {{44100, 64}, {44100, 512}, {44100, 1000}, {44100, 1102}, {48000, 2400}, {48000, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Frames) + " frames a buffer at " + std::to_string(c.Rate) + " Hz");
        ToneMixer mixer;
        Mixing mixing(mixer, c.Frames, c.Rate);
        mixing.Buffer();  // before any request: nothing is added
        const std::int64_t toneStart = mixing.FramesHeard();
        const std::int64_t toneFrames = ToneFrameCount(50, c.Rate);
        const std::uint64_t request = mixer.Request(1000, toneFrames);
        while (mixing.FramesHeard() - toneStart < toneFrames) {
            EXPECT_FALSE(mixer.IsPlayed(request));
            mixing.Buffer();
        }
        EXPECT_TRUE(mixer.IsPlayed(request));
        // Once only.
        mixing.Buffer();
        mixing.Buffer();
        EXPECT_TRUE(mixer.IsPlayed(request));
        EXPECT_EQ(mixing.Mismatches(0, mixing.FramesHeard(), 1000, toneStart, toneFrames), 0);
    }
}

TEST(ToneMixerTest, AToneGivenUpOnOrReplacedIsNotPlayedFurtherAndTheNextOnePlaysWhole)
{
    struct Case {
        const char* What;
        int BuffersBefore;  // of the first tone, before it is given up on or replaced
        bool Abandoned;     // given up on (the window's way); else replaced by the next request
    };
    const Case cases[] = {
        {"given up on before its first frame", 0, true},
        {"given up on in its middle", 3, true},
        {"replaced before its first frame", 0, false},
        {"replaced in its middle", 3, false},
    };
    const std::int32_t rate = 44100, frames = 512;
    const std::int64_t firstFrames = ToneFrameCount(100, rate), nextFrames = ToneFrameCount(30, rate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ToneMixer mixer;
        Mixing mixing(mixer, frames, rate);
        const std::uint64_t first = mixer.Request(440, firstFrames);
        for (int i = 0; i < c.BuffersBefore; ++i)
            mixing.Buffer();
        const std::int64_t cut = mixing.FramesHeard();
        if (c.Abandoned) {
            mixer.Abandon(first);
            mixing.Buffer();
            mixing.Buffer();
            EXPECT_EQ(mixing.Mismatches(cut, mixing.FramesHeard(), 440, cut, 0), 0) << "the rest of it was heard";
        }
        const std::int64_t nextStart = mixing.FramesHeard();
        const std::uint64_t next = mixer.Request(1000, nextFrames);
        while (mixing.FramesHeard() - nextStart < nextFrames + frames)
            mixing.Buffer();
        EXPECT_FALSE(mixer.IsPlayed(first));
        EXPECT_TRUE(mixer.IsPlayed(next));
        EXPECT_EQ(mixing.Mismatches(0, cut, 440, 0, firstFrames), 0);
        EXPECT_EQ(mixing.Mismatches(cut, mixing.FramesHeard(), 1000, nextStart, nextFrames), 0);
    }
}

}  // namespace
}  // namespace sound_test
