// A movie with a soundtrack: the sound stream in each container's codec, decoded back as long as
// the pictures, and a .gif refused; a recorded sweep's sound, frame by frame, against the rows of
// each frame's hits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "chaos_model.h"
#include "movie_decoding.h"
#include "movie_encoder.h"
#include "movie_writer.h"
#include "quiet_listener.h"
#include "random.h"
#include "row_sines.h"
#include "scratch_folder.h"
#include "sweep.h"
#include "sweep_movie.h"
#include "vertex_credits.h"
#include "vertex_palette.h"

namespace {

using MovieSoundtrackTest = test_support::ScratchFolderTest;

// The amplitude of the sine at `hz` in samples[from, to), through a Hann window, so that rows
// sounding a few dozen hertz away hardly leak into it.
double Amplitude(const std::vector<float>& samples, double hz, double rate, std::size_t from, std::size_t to)
{
    const double step = 2.0 * std::numbers::pi * hz / rate;
    double re = 0.0, im = 0.0, weights = 0.0;
    for (std::size_t n = from; n < to; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(n - from) / double(to - from));
        re += w * samples[n] * std::cos(step * double(n));
        im += w * samples[n] * std::sin(step * double(n));
        weights += w;
    }
    return 2.0 * std::hypot(re, im) / weights;
}

TEST_F(MovieSoundtrackTest, EachContainerHoldsItsSoundAsLongAsThePictures)
{
    struct Case {
        const char* Name;
        MovieFormat Format;
        const char* Codec;  // the decoder's name
        int Rate;
        std::int64_t Slack;  // samples the codec may add or drop at the ends (AAC's priming, Opus's)
    };
    const Case cases[] = {{"a.mkv", MovieFormat::Mkv, "flac", 44100, 0},
                          {"a.mp4", MovieFormat::Mp4, "aac", 44100, 1024},
                          {"a.webm", MovieFormat::Webm, "opus", 48000, 960}};
    const std::vector<TColor> picture(CellCount, ColorBlack);
    constexpr int fps = 5, frames = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = (dir_ / c.Name).string();
        std::string error;
        const std::unique_ptr<MovieEncoder> encoder = MovieEncoder::Open(path, c.Format, fps, "", error, true);
        ASSERT_TRUE(encoder) << error;
        ASSERT_EQ(MovieEncoder::SoundtrackRate(c.Format), c.Rate);
        const double hz = 440.0, amplitude = 0.5;
        std::int64_t n = 0;
        for (int frame = 0; frame < frames; ++frame) {
            ASSERT_TRUE(encoder->Encode(picture.data(), error)) << error;
            std::vector<float> samples;
            for (; n < std::int64_t(frame + 1) * c.Rate / fps; ++n)
                samples.push_back(float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(n) / c.Rate)));
            ASSERT_TRUE(encoder->EncodeSound(samples.data(), std::int64_t(samples.size()), error)) << error;
        }
        ASSERT_TRUE(encoder->Close(error)) << error;

        const DecodedSound sound = DecodeSound(path);
        EXPECT_EQ(sound.Codec, c.Codec);
        EXPECT_EQ(sound.Rate, c.Rate);
        EXPECT_EQ(sound.Channels, 1);
        const std::int64_t expected = std::int64_t(frames) * c.Rate / fps;
        EXPECT_LE(std::abs(std::int64_t(sound.Samples.size()) - expected), c.Slack)
            << sound.Samples.size() << " samples, not " << expected;
        ASSERT_GT(sound.Samples.size(), std::size_t(c.Rate));
        EXPECT_NEAR(Amplitude(sound.Samples, hz, c.Rate, std::size_t(c.Rate / 2), std::size_t(c.Rate)), amplitude,
                    0.05);
    }
}

// Through the writer's queue and thread, each picture's stretch of sound in order: FLAC gives back
// exactly the 16-bit samples.
TEST_F(MovieSoundtrackTest, TheWriterKeepsEachPicturesSoundInOrderLosslesslyInAnMkv)
{
    const std::vector<TColor> picture(CellCount, ColorBlack);
    const std::string path = (dir_ / "w.mkv").string();
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, 30, "comment", error, true)) << error;
    std::vector<float> all;
    for (int frame = 0; frame < 40; ++frame) {
        std::vector<float> sound(44100 / 30);
        for (std::size_t i = 0; i < sound.size(); ++i)
            sound[i] = float(((frame * 37 + int(i) * 11) % 201 - 100) / 128.0);
        all.insert(all.end(), sound.begin(), sound.end());
        ASSERT_TRUE(writer.AddFrame(picture.data(), sound.data(), std::int64_t(sound.size())));
    }
    ASSERT_TRUE(writer.Finish(error)) << error;
    const DecodedSound sound = DecodeSound(path);
    ASSERT_EQ(sound.Samples.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(std::lround(sound.Samples[i] * 32767.0f), std::lround(all[i] * 32767.0f)) << "sample " << i;
}

TEST_F(MovieSoundtrackTest, AGifHoldsNoSoundAndIsRefusedLeavingNoFile)
{
    std::string error;
    EXPECT_FALSE(MovieEncoder::Open((dir_ / "a.gif").string(), MovieFormat::Gif, 5, "", error, true));
    EXPECT_EQ(error, "a .gif movie holds no sound");
}

// Two vertices, so that every hit lies on the line between them, rows 50 to 450. A first run at
// 0.05 leaves its hits near the middle, rows 125 to 362; the sweep from 0.90 to 1.00 then adds
// hits near the ends alone. So an "alone" frame and a "growing" one sound different rows.
struct TwoVertexSweep {
    std::unique_ptr<TChaosModel> Model = std::make_unique<TChaosModel>();
    std::uint64_t Generator = RandomStateAtLoad;

    TwoVertexSweep()
    {
        PlaceVertex(*Model, 0, 50);
        PlaceVertex(*Model, 499, 450);
        Model->DistanceFrom = Model->DistanceTo = 0.05;
        test_support::QuietListener quiet;
        RunChaosGame(*Model, Generator, quiet);
        Model->DistanceFrom = 0.90;
        Model->DistanceTo = 1.00;
        Model->DistanceStep = 0.05;
    }
};

// Each pass's hits per row as a frame shows them: the pass's own, or the grid's so far.
class RowsOfEachFrame final : public SweepListener {
public:
    RowsOfEachFrame(MovieMode mode, const TChaosModel& start)
        : mode_(mode), before_(start.HitGrid.begin(), start.HitGrid.end())
    {}
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
    bool WantsEachPass() const override { return true; }
    void PassFinished(const TChaosModel& model) override
    {
        std::vector<std::int64_t> rows(PictureSize, 0);
        for (std::int32_t x = 0; x < PictureSize; ++x)
            for (std::int32_t y = 0; y < PictureSize; ++y) {
                const std::size_t cell = std::size_t(x * PictureSize + y);
                rows[std::size_t(y)] += model.HitGrid[cell] - (mode_ == MovieMode::Alone ? before_[cell] : 0);
            }
        before_.assign(model.HitGrid.begin(), model.HitGrid.end());
        Frames.push_back(std::move(rows));
    }
    std::vector<std::vector<std::int64_t>> Frames;

private:
    MovieMode mode_;
    std::vector<std::int32_t> before_;
};

// Records the sweep into `path` with a soundtrack; the number of frames painted.
std::int64_t RecordWithSound(const TwoVertexSweep& sweep, MovieMode mode, const std::string& path, int fps)
{
    MovieWriter writer;
    std::string error;
    if (!writer.Open(path, fps, "", error, true)) {
        ADD_FAILURE() << error;
        return 0;
    }
    auto recorded = std::make_unique<TChaosModel>(*sweep.Model);
    std::uint64_t generator = sweep.Generator;
    VertexCredits credits;
    std::int64_t painted = 0;
    {
        SweepMovie movie(writer, mode, *recorded, credits, DefaultVertexPalette());
        test_support::QuietListener progress;
        RecordSweep(*recorded, generator, movie, progress, credits);
        EXPECT_TRUE(movie.Finish());
        painted = movie.FramesPainted();
    }
    EXPECT_TRUE(writer.Finish(error)) << error;
    return painted;
}

using SweepMovieSoundTest = test_support::ScratchFolderTest;

// 8 frames per second do not divide 44,100 or 48,000: the sound is floor(frames x rate / fps)
// samples long, within one sample of the pictures. FLAC gives back exactly that; AAC and Opus
// code whole blocks (1,024 and 960 samples), and FFmpeg drops the priming the container marks, so
// they may differ by up to one block.
TEST_F(SweepMovieSoundTest, TheSoundIsAsLongAsThePicturesInEachContainer)
{
    struct Case {
        const char* Name;
        const char* Codec;
        int Rate;
        std::int64_t Slack;
    };
    const Case cases[] = {
        {"sweep.mkv", "flac", 44100, 0}, {"sweep.mp4", "aac", 44100, 1024}, {"sweep.webm", "opus", 48000, 960}};
    const TwoVertexSweep sweep;
    const std::int64_t frames = SweepPassCount(*sweep.Model);
    ASSERT_EQ(frames, 3);
    constexpr int fps = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = (dir_ / c.Name).string();
        EXPECT_EQ(RecordWithSound(sweep, MovieMode::Alone, path, fps), frames);
        const DecodedMovie pictures = DecodeMovie(path);
        ASSERT_TRUE(pictures.Opened) << pictures.Problem;
        EXPECT_EQ(pictures.FrameCount, frames);
        EXPECT_DOUBLE_EQ(pictures.FramesPerSecond, fps);
        const DecodedSound sound = DecodeSound(path);
        EXPECT_EQ(sound.Codec, c.Codec);
        EXPECT_EQ(sound.Rate, c.Rate);
        const std::int64_t expected = frames * c.Rate / fps;
        EXPECT_LE(std::abs(std::int64_t(sound.Samples.size()) - expected), c.Slack)
            << sound.Samples.size() << " samples, not " << expected;
    }
}

// Frame by frame, in the lossless .mkv, over the last half of each frame's stretch (its amplitudes
// glide from the frame before's): each group of neighbouring rows with hits in the frame sounds,
// and every row whose frequency is 50 Hz or more from those of all rows with hits in the frame or
// the one before is silent beside them.
TEST_F(SweepMovieSoundTest, EachFrameSoundsTheRowsOfItsHits)
{
    const TwoVertexSweep sweep;
    for (const MovieMode mode : {MovieMode::Alone, MovieMode::Growing}) {
        SCOPED_TRACE(mode == MovieMode::Alone ? "alone" : "growing");
        auto plain = std::make_unique<TChaosModel>(*sweep.Model);
        std::uint64_t generator = sweep.Generator;
        RowsOfEachFrame rows(mode, *sweep.Model);
        RunChaosGameStraightforward(*plain, generator, rows);
        ASSERT_EQ(rows.Frames.size(), 3u);

        constexpr int fps = 2, rate = 44100;
        const std::string path = (dir_ / "sweep.mkv").string();
        ASSERT_EQ(RecordWithSound(sweep, mode, path, fps), 3);
        const DecodedSound sound = DecodeSound(path);
        ASSERT_EQ(sound.Samples.size(), std::size_t(3 * rate / fps));

        std::int32_t quietRows = 0;
        for (std::size_t f = 0; f < rows.Frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const std::vector<std::int64_t>& hits = rows.Frames[f];
            const std::size_t from = f * rate / fps + rate / fps / 2, to = (f + 1) * rate / fps;
            const auto amplitude = [&](std::int32_t y) {
                return Amplitude(sound.Samples, RowFrequency(y), rate, from, to);
            };
            // Rows a few hertz apart beat within the window, so the loudest row of each group
            // stands for the group.
            std::vector<double> groups;
            for (std::int32_t y = 0, last = -PictureSize; y < PictureSize; ++y) {
                if (hits[std::size_t(y)] <= 0)
                    continue;
                if (y - last > 5)
                    groups.push_back(0.0);
                groups.back() = std::max(groups.back(), amplitude(y));
                last = y;
            }
            ASSERT_FALSE(groups.empty());
            const double loud = *std::max_element(groups.begin(), groups.end());
            EXPECT_GT(loud, 0.005);
            for (std::size_t g = 0; g < groups.size(); ++g)
                EXPECT_GT(groups[g], loud / 30) << "group " << g << " of the rows with hits";
            for (std::int32_t y = 0; y < PictureSize; ++y) {
                bool nearHits = false;
                for (std::int32_t other = 0; other < PictureSize && !nearHits; ++other) {
                    const bool sounding =
                        hits[std::size_t(other)] > 0 || (f > 0 && rows.Frames[f - 1][std::size_t(other)] > 0);
                    nearHits = sounding && std::abs(RowFrequency(y) - RowFrequency(other)) < 50.0;
                }
                if (nearHits)
                    continue;
                ++quietRows;
                EXPECT_LT(amplitude(y), loud / 30) << "row " << y;
            }
        }
        EXPECT_GT(quietRows, 100) << "the frames leave rows far from their hits";
    }
}

}  // namespace
