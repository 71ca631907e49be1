// A sweep movie's soundtrack: as long as the movie to the sample, each frame's rows at their
// frequencies and loudness, phases running on across frames, never clipping.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "chaos_model.h"
#include "picture_sound.h"
#include "sweep_soundtrack.h"

namespace {

// Measures the amplitude of one frequency over samples [from, to) with the Goertzel recurrence: s1
// and s2 carry the filter state, s1² + s2² − c·s1·s2 is the squared magnitude of that frequency's
// DFT bin, and 2/N turns it into a sine's peak. A pure sine of amplitude A at hz gives about A.
// The max with 0 keeps rounding from putting a negative number under the root.
double Amplitude(const std::vector<float>& samples, double hz, double rate, std::size_t from, std::size_t to)
{
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t n = from; n < to; ++n) {
        const double s0 = samples[n] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2.0 * std::sqrt(std::max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0)) / double(to - from);
}

// Hits for every one of PictureSize rows: zero except those listed. Each y must lie in [0,
// PictureSize). If a row is listed twice, the last count wins.
std::vector<std::int64_t> Rows(std::initializer_list<std::pair<std::int32_t, std::int64_t>> lit)
{
    std::vector<std::int64_t> rows(PictureSize, 0);
    for (const auto& [y, hits] : lit)
        rows[std::size_t(y)] = hits;
    return rows;
}

TEST(SweepSoundtrack, IsExactlyAsLongAsTheFramesAtTheirRate)
{
    struct Case {
        std::int32_t Fps, Rate, Frames;
    };
    // Most rates do not divide by the frame rate. At 7 fps and 48000 Hz a frame is 6857.14
    // samples, so 15 frames must give 102857 samples, two more than 15 × 6857. At 8 fps and 44100
    // Hz, 9 frames give 49612.
    const Case cases[] = {{30, 44100, 61}, {7, 48000, 15}, {8, 44100, 9}, {60, 48000, 121}, {1, 44100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Fps) + " fps at " + std::to_string(c.Rate) + " Hz");
        SweepSoundtrack soundtrack(c.Fps, c.Rate);
        std::vector<float> samples;
        for (std::int32_t frame = 0; frame < c.Frames; ++frame)
            soundtrack.AddFrame(Rows({{frame % PictureSize, 10}}), samples);
        EXPECT_EQ(std::int64_t(samples.size()), std::int64_t(c.Frames) * c.Rate / c.Fps);
        EXPECT_EQ(soundtrack.Samples(), std::int64_t(samples.size()));
    }
}

TEST(SweepSoundtrack, EachFrameSoundsItsRowsAsLoudAsTheLogOfTheirHits)
{
    SweepSoundtrack soundtrack(5, 44100);
    std::vector<float> samples;
    // Two frames of the top rows, then two of the bottom ones; a quarter of the counts apart.
    for (int frame = 0; frame < 2; ++frame)
        soundtrack.AddFrame(Rows({{40, 1000}, {90, 10}}), samples);
    for (int frame = 0; frame < 2; ++frame)
        soundtrack.AddFrame(Rows({{460, 1000}}), samples);
    // 8820 samples a frame at 5 fps. Every measurement window below is one whole frame.
    const std::size_t frame = 44100 / 5;
    // The second frame holds still (the first glides from itself).
    const double row40 = Amplitude(samples, RowFrequency(40), 44100, frame, 2 * frame);
    const double row90 = Amplitude(samples, RowFrequency(90), 44100, frame, 2 * frame);
    const double row460 = Amplitude(samples, RowFrequency(460), 44100, frame, 2 * frame);
    // log1p(10) / log1p(1000) is about 2.398 / 6.909, or 0.347.
    EXPECT_NEAR(row90 / row40, std::log1p(10.0) / std::log1p(1000.0), 0.01);
    EXPECT_LT(row460, 0.01 * row40);
    // The fourth frame: the bottom row alone, at -1 dBFS.
    EXPECT_NEAR(Amplitude(samples, RowFrequency(460), 44100, 3 * frame, 4 * frame), PictureSoundPeak, 0.01);
    EXPECT_LT(Amplitude(samples, RowFrequency(40), 44100, 3 * frame, 4 * frame), 0.01);
}

TEST(SweepSoundtrack, PhasesRunOnAcrossFramesAndNothingClips)
{
    SweepSoundtrack steady(30, 44100);
    std::vector<float> sine;
    for (int frame = 0; frame < 20; ++frame)
        steady.AddFrame(Rows({{250, 77}}), sine);
    // Each step of a sine A·sin(wn) has a second difference of at most A·w². A phase that jumped
    // at a frame boundary would bend the wave further than that. The 1% and the 1e-6 leave room
    // for float rounding.
    const double w = 2.0 * std::numbers::pi * RowFrequency(250) / 44100;
    double bend = 0.0;
    for (std::size_t n = 1; n + 1 < sine.size(); ++n)
        bend = std::max(bend, double(std::abs(sine[n + 1] - 2 * sine[n] + sine[n - 1])));
    EXPECT_LT(bend, PictureSoundPeak * w * w * 1.01 + 1e-6);

    // Every row at once, then none, then every row again.
    SweepSoundtrack loud(30, 48000);
    std::vector<float> samples;
    // Every row with 10^12 hits, then no row at all, then every row again: the sum over all rows
    // and the switch to silence and back must still stay within the peak.
    std::vector<std::int64_t> all(PictureSize, 1'000'000'000'000);
    for (const bool full : {true, true, false, true})
        loud.AddFrame(full ? all : Rows({}), samples);
    double peak = 0.0;
    for (const float s : samples)
        peak = std::max(peak, double(std::abs(s)));
    EXPECT_LE(peak, PictureSoundPeak + 1e-6);
    EXPECT_GT(peak, 0.01);
}

TEST(SweepSoundtrack, RowHitsOfAGridAddUpEachRow)
{
    std::vector<std::int32_t> grid(CellCount, 0);
    // Index x × PictureSize + y, so both cells that are set go to row 7, along with column 3 and
    // column 499.
    grid[3 * PictureSize + 7] = 5;  // (3, 7)
    grid[499 * PictureSize + 7] = 2147483647;
    grid[0] = 1;
    const std::vector<std::int64_t> rows = RowHitsOfGrid(grid.data());
    // 5 + 2147483647 is past the int32 range, so the sum must be kept in 64 bits.
    EXPECT_EQ(rows[7], 2147483652);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[8], 0);
}

}  // namespace
