// The picture as sound: rows as frequencies, columns as time, loudness from the counts, no
// clicks, the exact length and the peak at -1 dBFS, in the samples and in the WAV file.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "picture_sound.h"
#include "wav_reading.h"

namespace sound_test {
namespace {

// The amplitude of the sine at `hz` in samples [from, to) (Goertzel): 1 for a full-scale sine.
double Amplitude(const std::vector<float>& samples, double hz, std::size_t from, std::size_t to)
{
    const double w = 2.0 * std::numbers::pi * hz / PictureSoundRate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t n = from; n < to; ++n) {
        const double s0 = samples[n] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(to - from);
}

// Where row y is to be heard, worked out here so that a fault in RowFrequency shows.
double Hz(std::int32_t y)
{
    return 55.0 * std::pow(2.0, 6.0 * (499 - y) / 499.0);
}

std::vector<float> Render(const TChaosModel& model, std::int32_t seconds)
{
    std::vector<float> samples;
    std::string error;
    EXPECT_TRUE(RenderPictureSound(model, seconds, samples, error)) << error;
    return samples;
}

double Peak(const std::vector<float>& samples)
{
    double peak = 0.0;
    for (const float s : samples)
        peak = std::max(peak, double(std::abs(s)));
    return peak;
}

TEST(PictureSound, RowsAreSixOctavesFromTheTopRowDown)
{
    EXPECT_DOUBLE_EQ(RowFrequency(499), 55.0);
    EXPECT_DOUBLE_EQ(RowFrequency(0), 3520.0);
    for (std::int32_t y = 0; y < PictureSize; y += 7)
        EXPECT_NEAR(RowFrequency(y), Hz(y), 1e-9) << y;
}

// Top rows lit in the left half, bottom rows in the right: the first half sounds high, the second
// low. An upside-down picture, or one played right to left, sounds the other way round.
TEST(PictureSound, TheTopOfThePictureSoundsHighAndTheLeftFirst)
{
    auto model = std::make_unique<TChaosModel>();
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        for (std::int32_t y = 20; y < 30; ++y)
            model->Cell(x, x < 250 ? y : 499 - y) = 50 + x % 7;
    }
    const std::vector<float> samples = Render(*model, 4);
    const std::size_t quarter = samples.size() / 4;
    const double high = Hz(25), low = Hz(474);
    const double earlyHigh = Amplitude(samples, high, 0, quarter), earlyLow = Amplitude(samples, low, 0, quarter);
    const double lateHigh = Amplitude(samples, high, 3 * quarter, samples.size()),
                 lateLow = Amplitude(samples, low, 3 * quarter, samples.size());
    EXPECT_GT(earlyHigh, 50 * earlyLow);
    EXPECT_GT(lateLow, 50 * lateHigh);
    EXPECT_GT(earlyHigh, 0.01);
    EXPECT_GT(lateLow, 0.01);
}

TEST(PictureSound, ARowSoundsAtItsFrequencyAsLoudAsTheLogOfItsCount)
{
    struct Case {
        std::int32_t Row;
        std::int32_t Hits;
    };
    // Rows far apart in pitch, each across the whole picture; the loudest count is 1000.
    const Case cases[] = {{60, 1000}, {200, 10}, {330, 100}, {470, 1}};
    auto model = std::make_unique<TChaosModel>();
    for (const Case& c : cases) {
        for (std::int32_t x = 0; x < PictureSize; ++x)
            model->Cell(x, c.Row) = c.Hits;
    }
    const std::vector<float> samples = Render(*model, 2);
    // Away from the ends, every row sounds steadily: its amplitude over its loudest's is the
    // ratio of the logs.
    const std::size_t from = samples.size() / 4, to = samples.size() * 3 / 4;
    const double loudest = Amplitude(samples, Hz(60), from, to);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        EXPECT_NEAR(Amplitude(samples, Hz(c.Row), from, to) / loudest, std::log1p(double(c.Hits)) / std::log1p(1000.0),
                    0.01);
    }
    // A row with no hits is not heard.
    EXPECT_LT(Amplitude(samples, Hz(265), from, to), 0.01 * loudest);
}

TEST(PictureSound, PhasesAndLoudnessRunOnAcrossColumnsWithoutAClick)
{
    // Row 250 in every column; row 100 only in column 200, a sound that must fade in and out.
    auto model = std::make_unique<TChaosModel>();
    for (std::int32_t x = 0; x < PictureSize; ++x)
        model->Cell(x, 250) = 300;
    model->Cell(200, 100) = 300;
    const std::int32_t seconds = 3;
    const std::vector<float> samples = Render(*model, seconds);
    const double peak = Peak(samples);
    // A sine of amplitude A changes by at most A x w a sample; the fade adds at most A a column.
    const double samplesPerColumn = double(seconds) * PictureSoundRate / PictureSize;
    const double bound = peak * (2.0 * std::numbers::pi * Hz(100) / PictureSoundRate + 2.0 / samplesPerColumn) + 1e-4;
    double largestStep = 0.0;
    for (std::size_t n = 1; n < samples.size(); ++n)
        largestStep = std::max(largestStep, double(std::abs(samples[n] - samples[n - 1])));
    EXPECT_LT(largestStep, bound);
    // Row 250 alone, steady: the second difference of a sine is w^2 times it, nothing more.
    auto steady = std::make_unique<TChaosModel>();
    for (std::int32_t x = 0; x < PictureSize; ++x)
        steady->Cell(x, 250) = 300;
    const std::vector<float> sine = Render(*steady, seconds);
    const double w = 2.0 * std::numbers::pi * Hz(250) / PictureSoundRate;
    double largestBend = 0.0;
    for (std::size_t n = 1; n + 1 < sine.size(); ++n)
        largestBend = std::max(largestBend, double(std::abs(sine[n + 1] - 2 * sine[n] + sine[n - 1])));
    EXPECT_LT(largestBend, Peak(sine) * w * w * 1.01 + 1e-6);
}

TEST(PictureSound, LastsExactlyItsSecondsPeaksAtMinusOneDbfsAndIsWrittenAsAWav)
{
    auto model = std::make_unique<TChaosModel>();
    for (std::int32_t x = 0; x < PictureSize; x += 3)
        model->Cell(x, (x * 7) % PictureSize) = 1 + x;
    for (const std::int32_t seconds : {1, 3}) {
        SCOPED_TRACE(seconds);
        const std::vector<float> samples = Render(*model, seconds);
        EXPECT_EQ(samples.size(), std::size_t(seconds) * 44100);
        EXPECT_NEAR(20.0 * std::log10(Peak(samples)), -1.0, 1e-5);
    }
    const std::string path = (std::filesystem::temp_directory_path() / "cge-picture-sound.wav").string();
    std::string error;
    ASSERT_TRUE(WritePictureWav(*model, 2, path, error)) << error;
    const WavContents wav = ReadWav(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(wav.Problem.empty()) << wav.Problem;
    EXPECT_EQ(wav.Rate, 44100);
    EXPECT_EQ(wav.Channels, 2);
    EXPECT_EQ(wav.Frames(), 2u * 44100);
    EXPECT_NEAR(20.0 * std::log10(wav.Peak()), -1.0, 0.001);
    for (std::size_t i = 0; i < wav.Samples.size(); i += 2)
        ASSERT_EQ(wav.Samples[i], wav.Samples[i + 1]) << "frame " << i / 2;
}

TEST(PictureSound, AnEmptyPictureIsSilenceAndBadDurationsOrACancelAreRefused)
{
    auto model = std::make_unique<TChaosModel>();
    const std::vector<float> silence = Render(*model, 1);
    EXPECT_EQ(silence.size(), 44100u);
    EXPECT_EQ(Peak(silence), 0.0);

    std::vector<float> samples;
    std::string error;
    for (const std::int32_t seconds : {0, 601}) {
        EXPECT_FALSE(RenderPictureSound(*model, seconds, samples, error));
        EXPECT_EQ(error, "the picture sounds for 1 to 600 seconds, not " + std::to_string(seconds));
    }
    model->Cell(5, 5) = 3;
    std::vector<double> told;
    EXPECT_FALSE(RenderPictureSound(*model, 1, samples, error, [&told](double fraction) {
        told.push_back(fraction);
        return fraction < 0.5;
    }));
    EXPECT_EQ(error, "the export was cancelled");
    ASSERT_FALSE(told.empty());
    EXPECT_GE(told.back(), 0.5);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    told.clear();
    EXPECT_TRUE(RenderPictureSound(*model, 1, samples, error, [&told](double fraction) {
        told.push_back(fraction);
        return true;
    }));
    EXPECT_EQ(told.back(), 1.0);
}

}  // namespace
}  // namespace sound_test
