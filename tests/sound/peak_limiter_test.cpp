// The limiter at the synthesizer's output: louder passages are held under the ceiling without
// clipping, quieter ones pass untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "peak_limiter.h"

namespace sound_test {
namespace {

constexpr std::int32_t Rate = 44100;
constexpr float Ceiling = 0.85f;
const std::int32_t Delay = PeakLimiter(Ceiling, Rate).LatencyFrames();

// Interleaved stereo: a sine of `amplitude` on the left, the same inverted on the right.
std::vector<float> Sine(double amplitude, double hz, double seconds)
{
    std::vector<float> stereo(2 * std::size_t(seconds * Rate));
    for (std::size_t i = 0; i < stereo.size() / 2; ++i) {
        const float s = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / Rate));
        stereo[2 * i] = s;
        stereo[2 * i + 1] = -s;
    }
    return stereo;
}

std::vector<float> Limited(std::vector<float> stereo, std::int32_t bufferFrames = 512)
{
    PeakLimiter limiter(Ceiling, Rate);
    const std::int32_t frames = std::int32_t(stereo.size() / 2);
    for (std::int32_t done = 0; done < frames; done += bufferFrames)
        limiter.Process(stereo.data() + 2 * done, std::min(bufferFrames, frames - done));
    return stereo;
}

float Peak(const std::vector<float>& stereo, std::size_t fromFrame, std::size_t toFrame)
{
    float peak = 0.0f;
    for (std::size_t i = 2 * fromFrame; i < 2 * toFrame; ++i)
        peak = std::max(peak, std::abs(stereo[i]));
    return peak;
}

TEST(PeakLimiter, PassesASignalUnderTheCeilingUnchangedOnlyLate)
{
    for (const std::int32_t buffer : {1, 64, 512, 1000}) {
        SCOPED_TRACE(std::to_string(buffer) + " frames a buffer");
        const std::vector<float> in = Sine(0.8, 110.0, 0.5);
        const std::vector<float> out = Limited(in, buffer);
        std::size_t differences = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::size_t frame = i / 2;
            const float expected = frame < std::size_t(Delay) ? 0.0f : in[i - 2 * Delay];
            differences += out[i] != expected;
        }
        EXPECT_EQ(differences, 0u);
    }
}

TEST(PeakLimiter, HoldsLouderSoundUnderTheCeilingAndLetsItBackUpWhenItIsGone)
{
    struct Case {
        const char* What;
        std::vector<float> Loud;
    };
    std::vector<float> click(2 * Rate / 10, 0.0f);
    click[2 * 1000] = 4.0f;
    click[2 * 1000 + 1] = -3.0f;
    const Case cases[] = {
        {"a bass sine at +12 dBFS", Sine(4.0, 55.0, 1.0)},
        {"a treble sine at +6 dBFS", Sine(2.0, 5000.0, 1.0)},
        {"a lone click far over full scale", click},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The loud part, then a quiet sine that should come out whole after the release.
        std::vector<float> in = c.Loud;
        const std::vector<float> quiet = Sine(0.5, 220.0, 3.0);
        in.insert(in.end(), quiet.begin(), quiet.end());
        const std::vector<float> out = Limited(in);
        const std::size_t loudFrames = c.Loud.size() / 2, frames = out.size() / 2;
        EXPECT_LE(Peak(out, 0, frames), Ceiling);
        // The loud part is held at the ceiling, not pushed far under it (a click is too short to
        // say).
        if (loudFrames > std::size_t(Rate) / 2) {
            EXPECT_GT(Peak(out, loudFrames / 2, loudFrames), 0.9f * Ceiling);
        }
        // Two seconds after the loud part the quiet sine passes as it came in.
        EXPECT_NEAR(Peak(out, loudFrames + 2 * Rate + Delay, frames), 0.5f, 0.001f);
    }
}

}  // namespace
}  // namespace sound_test
