#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "chaos_model.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "movie_decoding.h"
#include "movie_writer.h"
#include "quiet_listener.h"
#include "random.h"
#include "scratch_folder.h"
#include "sweep.h"
#include "sweep_movie.h"

namespace {

using Picture = std::vector<TColor>;

Picture Painted(const TChaosModel& model)
{
    auto sink = std::make_unique<ImageSink>();
    PaintGrid(model, model.ColorScheme, *sink);
    return {sink->Image().begin(), sink->Image().end()};
}

// The frames as their definition gives them, from the plain sweep's grid after every pass.
class ReferenceFrames final : public SweepListener {
public:
    ReferenceFrames(const TChaosModel& start, MovieMode mode)
        : mode_(mode), before_(std::make_unique<TChaosModel>(start))
    {}
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
    bool WantsEachPass() const override { return true; }
    void PassFinished(const TChaosModel& model) override
    {
        if (mode_ == MovieMode::Growing) {
            Frames.push_back(Painted(model));
            return;
        }
        auto alone = std::make_unique<TChaosModel>(model);
        std::int32_t largest = 0;
        for (std::int32_t i = 0; i < CellCount; ++i) {
            alone->HitGrid[i] = model.HitGrid[i] - before_->HitGrid[i];
            largest = std::max(largest, alone->HitGrid[i]);
        }
        alone->MaxHits = std::max(1, largest);
        Frames.push_back(Painted(*alone));
        before_->HitGrid = model.HitGrid;
    }

    std::vector<Picture> Frames;

private:
    MovieMode mode_;
    std::unique_ptr<TChaosModel> before_;
};

struct Recording {
    MovieMode Mode;
    const char* Scheme;
    std::int32_t ColorMultiplier;
};

// A triangle that has been run once already, then a range that ends beyond 1, where the walk
// leaves the picture and passes add few hits.
std::unique_ptr<TChaosModel> StartingState(const Recording& r, std::uint64_t& generator)
{
    auto model = std::make_unique<TChaosModel>();
    for (auto [x, y] : {std::pair{20, 30}, {480, 60}, {240, 470}})
        PlaceVertex(*model, x, y);
    model->ColorScheme = r.Scheme;
    model->ColorMultiplier = r.ColorMultiplier;
    generator = RandomStateAtLoad;
    test_support::QuietListener quiet;
    RunChaosGame(*model, generator, quiet);
    model->DistanceFrom = 0.55;
    model->DistanceTo = 1.1;
    model->DistanceStep = 0.05;
    return model;
}

class SweepMovieTest : public test_support::ScratchFolderTest, public ::testing::WithParamInterface<Recording> {};

TEST_P(SweepMovieTest, LosslessFramesAreThePaintersPicturesOfEachPass)
{
    const Recording r = GetParam();
    std::uint64_t generator = 0;
    const std::unique_ptr<TChaosModel> start = StartingState(r, generator);
    const std::uint64_t startGenerator = generator;

    auto plain = std::make_unique<TChaosModel>(*start);
    std::uint64_t plainGenerator = startGenerator;
    ReferenceFrames reference(*start, r.Mode);
    RunChaosGameStraightforward(*plain, plainGenerator, reference);
    ASSERT_EQ(std::int64_t(reference.Frames.size()), SweepPassCount(*start));

    const std::filesystem::path path = dir_ / "sweep.mkv";
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path.string(), 30, "settings", error)) << error;
    auto recorded = std::make_unique<TChaosModel>(*start);
    std::uint64_t recordedGenerator = startGenerator;
    {
        SweepMovie movie(writer, r.Mode, *recorded);
        test_support::QuietListener progress;
        VertexCredits credits;
        RecordSweep(*recorded, recordedGenerator, movie, progress, credits);
        ASSERT_TRUE(movie.Finish());
        EXPECT_EQ(movie.FramesPainted(), std::int64_t(reference.Frames.size()));
    }
    ASSERT_TRUE(writer.Finish(error)) << error;
    EXPECT_TRUE(*recorded == *plain) << "recording changes nothing in the sweep";
    EXPECT_EQ(recordedGenerator, plainGenerator);

    const DecodedMovie decoded = DecodeMovie(path.string());
    ASSERT_TRUE(decoded.Opened) << decoded.Problem;
    ASSERT_EQ(decoded.Pictures.size(), reference.Frames.size());
    for (std::size_t i = 0; i < reference.Frames.size(); ++i)
        EXPECT_TRUE(decoded.Pictures[i] == reference.Frames[i]) << "frame " << i;
    EXPECT_FALSE(decoded.Pictures.front() == decoded.Pictures.back()) << "the passes differ";

    if (r.Mode == MovieMode::Growing) {
        // What "Run" shows afterwards: the fast sweep on the same state, then a paint.
        auto run = std::make_unique<TChaosModel>(*start);
        std::uint64_t runGenerator = startGenerator;
        test_support::QuietListener quiet;
        RunChaosGame(*run, runGenerator, quiet);
        EXPECT_TRUE(decoded.Pictures.back() == Painted(*run));
    }
}

INSTANTIATE_TEST_SUITE_P(ModesAndSchemes, SweepMovieTest,
                         ::testing::Values(Recording{MovieMode::Alone, "Log Blue to Red", 3},
                                           Recording{MovieMode::Growing, "Log Blue to Red", 3},
                                           Recording{MovieMode::Alone, "Color Neighbor Shadows", 5},
                                           Recording{MovieMode::Growing, "Black to White", 7}));

// Cancels from the sweep's own progress report, half way.
class CancelHalfWay final : public SweepListener {
public:
    explicit CancelHalfWay(MovieWriter& writer) : writer_(writer) {}
    void SweepProgress(std::int32_t percent) override
    {
        if (percent >= 50)
            writer_.Cancel();
    }
    void SweepFinished(double, std::int64_t) override {}

private:
    MovieWriter& writer_;
};

using SweepMovieCancelTest = test_support::ScratchFolderTest;

TEST_F(SweepMovieCancelTest, CancelledRecordingLeavesNoFile)
{
    std::uint64_t generator = 0;
    const std::unique_ptr<TChaosModel> start = StartingState({MovieMode::Alone, "Blue to Red", 1}, generator);
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open((dir_ / "sweep.mp4").string(), 30, "", error)) << error;
    {
        SweepMovie movie(writer, MovieMode::Alone, *start);
        CancelHalfWay cancel(writer);
        auto copy = std::make_unique<TChaosModel>(*start);
        VertexCredits credits;
        RecordSweep(*copy, generator, movie, cancel, credits);
        EXPECT_FALSE(movie.Finish());
        EXPECT_LT(movie.FramesPainted(), SweepPassCount(*start));
    }
    EXPECT_FALSE(writer.Finish(error));
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
