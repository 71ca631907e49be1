/*
 * Records chaos-game sweeps through SweepMovie into a lossless .mkv and compares each decoded
 * frame with a reference picture built, after each pass, from an unrecorded run of the same sweep.
 * It also checks that recording leaves the model, generator and credits exactly as the unrecorded
 * run leaves them, and that cancelling half way leaves no file. StartingState gives both runs the
 * same triangle, generator state and credits; ReferenceFrames listens to the unrecorded run; the
 * parameters cover both modes and several colour schemes, with two starting distances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chaos_model.h"
#include "image_sink.h"
#include "movie_decoding.h"
#include "movie_writer.h"
#include "picture_painter.h"
#include "quiet_listener.h"
#include "random.h"
#include "scratch_folder.h"
#include "sweep.h"
#include "sweep_movie.h"
#include "vertex_credits.h"
#include "vertex_palette.h"

namespace {

using Picture = std::vector<TColor>;

// Not the default palette, so that a movie painting with the default instead shows.
VertexPalette MoviePalette()
{
    // Entries 0 and 2 are changed so that their colours differ from the defaults.
    VertexPalette palette = DefaultVertexPalette();
    palette[0] = RgbColor(255, 0, 0);
    palette[2] = RgbColor(0, 40, 255);
    return palette;
}

Picture Painted(const TChaosModel& model, const VertexCredits& credits)
{
    auto sink = std::make_unique<ImageSink>();
    // Paints with the model's own colour scheme and the test palette, then copies the sink's image
    // out.
    PaintPicture(model, credits, MoviePalette(), model.ColorScheme, *sink);
    return {sink->Image().begin(), sink->Image().end()};
}

// The credits `after` has beyond `before`, one by one.
VertexCredits CreditsAdded(const VertexCredits& before, const VertexCredits& after)
{
    // For each vertex and cell it adds the difference in credits one at a time: a cell credited 2
    // before and 5 after gets 3 Adds. Where after is not above before, the inner loop adds
    // nothing.
    VertexCredits added;
    added.Reserve(after.Vertices());
    for (std::int32_t v = 0; v < after.Vertices(); ++v)
        for (std::int32_t cell = 0; cell < CellCount; ++cell)
            for (std::uint32_t n = before.Credit(v, cell); n < after.Credit(v, cell); ++n)
                added.Add(v, cell);
    return added;
}

// The frames as their definition gives them, from the plain sweep's grid and credits after every
// pass: the picture so far, or a picture of the pass's hits and credits alone.
class ReferenceFrames final : public SweepListener {
public:
    // before_ and creditsBefore_ hold copies of the start for the first pass's difference;
    // credits_ is a reference that the plain run keeps updating, so it must outlive this listener.
    ReferenceFrames(const TChaosModel& start, MovieMode mode, const VertexCredits& credits)
        : mode_(mode), before_(std::make_unique<TChaosModel>(start)), credits_(credits), creditsBefore_(credits)
    {}
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
    bool WantsEachPass() const override { return true; }
    void PassFinished(const TChaosModel& model) override
    {
        // Growing: the whole grid so far, painted with all credits so far.
        if (mode_ == MovieMode::Growing) {
            Frames.push_back(Painted(model, credits_));
            return;
        }
        // Alone: a copy whose grid holds only this pass's new hits.
        auto alone = std::make_unique<TChaosModel>(model);
        std::int32_t largest = 0;
        for (std::int32_t i = 0; i < CellCount; ++i) {
            alone->HitGrid[i] = model.HitGrid[i] - before_->HitGrid[i];
            largest = std::max(largest, alone->HitGrid[i]);
        }
        // MaxHits becomes the largest new count, kept at least 1 even for a pass that adds no
        // hits.
        alone->MaxHits = std::max(1, largest);
        Frames.push_back(Painted(*alone, CreditsAdded(creditsBefore_, credits_)));
        // Remembers this pass's grid and credits, so the next pass differs from it and not from
        // the start.
        before_->HitGrid = model.HitGrid;
        creditsBefore_ = credits_;
    }

    std::vector<Picture> Frames;

private:
    MovieMode mode_;
    std::unique_ptr<TChaosModel> before_;
    const VertexCredits& credits_;  // the sweep's, as it goes
    VertexCredits creditsBefore_;
};

struct Recording {
    MovieMode Mode;
    const char* Scheme;
    std::int32_t ColorMultiplier;
    // Below 0.5 the triangle's three shrunk copies overlap, so that cells hold hits of several
    // vertices and a pass's colours differ from those of all the hits so far.
    double From = 0.55;
};

// Lets gtest print a parameter readably in failure messages.
void PrintTo(const Recording& r, std::ostream* out)
{
    *out << (r.Mode == MovieMode::Alone ? "alone" : "growing") << ", \"" << r.Scheme << "\", multiplier "
         << r.ColorMultiplier << ", from " << r.From;
}

// A triangle that has been run once already (its hits credited in `credits`), then a range from
// r.From that ends beyond 1, where the walk leaves the picture and passes add few hits.
std::unique_ptr<TChaosModel> StartingState(const Recording& r, std::uint64_t& generator, VertexCredits& credits)
{
    // Three vertices spread across the 500-cell picture.
    auto model = std::make_unique<TChaosModel>();
    for (auto [x, y] : {std::pair{20, 30}, {480, 60}, {240, 470}})
        PlaceVertex(*model, x, y);
    model->ColorScheme = r.Scheme;
    model->ColorMultiplier = r.ColorMultiplier;
    // The generator is reset here, and after the run the caller receives its new state; so every
    // call with equal parameters yields the same model, generator and credits.
    generator = RandomStateAtLoad;
    test_support::QuietListener quiet;
    RunChaosGame(*model, generator, quiet, DefaultSweepThreads(), credits);
    model->DistanceFrom = r.From;
    // A range running to 1.1 by 0.05, so the later passes lie past 1.
    model->DistanceTo = 1.1;
    model->DistanceStep = 0.05;
    return model;
}

class SweepMovieTest : public test_support::ScratchFolderTest, public ::testing::WithParamInterface<Recording> {};

TEST_P(SweepMovieTest, LosslessFramesAreThePaintersPicturesOfEachPass)
{
    const Recording r = GetParam();
    std::uint64_t generator = 0;
    VertexCredits startCredits;
    const std::unique_ptr<TChaosModel> start = StartingState(r, generator, startCredits);
    const std::uint64_t startGenerator = generator;

    // The reference run is the straightforward sweep on its own copies; plainCredits is declared
    // before reference, which holds a reference to it.
    auto plain = std::make_unique<TChaosModel>(*start);
    std::uint64_t plainGenerator = startGenerator;
    VertexCredits plainCredits = startCredits;
    ReferenceFrames reference(*start, r.Mode, plainCredits);
    RunChaosGameStraightforward(*plain, plainGenerator, reference, plainCredits);
    // One reference frame per pass, as SweepPassCount predicts.
    ASSERT_EQ(std::int64_t(reference.Frames.size()), SweepPassCount(*start));

    const std::filesystem::path path = dir_ / "sweep.mkv";
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path.string(), 30, "settings", error)) << error;
    auto recorded = std::make_unique<TChaosModel>(*start);
    std::uint64_t recordedGenerator = startGenerator;
    VertexCredits recordedCredits = startCredits;
    {
        SweepMovie movie(writer, r.Mode, *recorded, recordedCredits, MoviePalette());
        test_support::QuietListener progress;
        RecordSweep(*recorded, recordedGenerator, movie, progress, recordedCredits);
        ASSERT_TRUE(movie.Finish());
        EXPECT_EQ(movie.FramesPainted(), std::int64_t(reference.Frames.size()));
    }
    ASSERT_TRUE(writer.Finish(error)) << error;
    // Recording must leave the sweep's grid, generator and credits equal to those of the
    // unrecorded run.
    EXPECT_TRUE(*recorded == *plain) << "recording changes nothing in the sweep";
    EXPECT_EQ(recordedGenerator, plainGenerator);
    EXPECT_TRUE(recordedCredits == plainCredits);

    const DecodedMovie decoded = DecodeMovie(path.string());
    ASSERT_TRUE(decoded.Opened) << decoded.Problem;
    // FFV1 is lossless, so every decoded frame must equal its reference cell for cell.
    ASSERT_EQ(decoded.Pictures.size(), reference.Frames.size());
    for (std::size_t i = 0; i < reference.Frames.size(); ++i)
        EXPECT_TRUE(decoded.Pictures[i] == reference.Frames[i]) << "frame " << i;
    // The first and last passes must give different pictures, or the comparison would show little.
    EXPECT_FALSE(decoded.Pictures.front() == decoded.Pictures.back()) << "the passes differ";

    // In growing mode the last frame must equal what the fast threaded sweep from the same start
    // paints.
    if (r.Mode == MovieMode::Growing) {
        // What "Run" shows afterwards: the fast sweep on the same state, then a paint.
        auto run = std::make_unique<TChaosModel>(*start);
        std::uint64_t runGenerator = startGenerator;
        VertexCredits runCredits = startCredits;
        test_support::QuietListener quiet;
        RunChaosGame(*run, runGenerator, quiet, DefaultSweepThreads(), runCredits);
        EXPECT_TRUE(decoded.Pictures.back() == Painted(*run, runCredits));
    }
}

// Seven recordings. The three starting at 0.35 have overlapping copies, so cells take hits from
// several vertices.
INSTANTIATE_TEST_SUITE_P(ModesAndSchemes, SweepMovieTest,
                         ::testing::Values(Recording{MovieMode::Alone, "Log Blue to Red", 3},
                                           Recording{MovieMode::Growing, "Log Blue to Red", 3},
                                           Recording{MovieMode::Alone, "Color Neighbor Shadows", 5},
                                           Recording{MovieMode::Growing, "Black to White", 7},
                                           Recording{MovieMode::Alone, "By Vertex", 1, 0.35},
                                           Recording{MovieMode::Growing, "By Vertex", 1, 0.35},
                                           Recording{MovieMode::Alone, "By Vertex, Linear", 4, 0.35}),
                         [](const ::testing::TestParamInfo<Recording>& info) {
                             // "alone_By_Vertex_Linear_4": the recording's own words.
                             std::string name = info.param.Mode == MovieMode::Alone ? "alone_" : "growing_";
                             // Only letters, digits and spaces are kept, with spaces turned into
                             // underscores, so "By Vertex, Linear" with multiplier 4 becomes
                             // "alone_By_Vertex_Linear_4".
                             for (const char* c = info.param.Scheme; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)) || *c == ' ')
                                     name += *c == ' ' ? '_' : *c;
                             return name + "_" + std::to_string(info.param.ColorMultiplier);
                         });

// Cancels from the sweep's own progress report, half way.
class CancelHalfWay final : public SweepListener {
public:
    explicit CancelHalfWay(MovieWriter& writer) : writer_(writer) {}
    void SweepProgress(std::int32_t percent) override
    {
        // Every report from 50 percent on cancels again, so the writer sees Cancel one or more
        // times.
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
    VertexCredits credits;
    const std::unique_ptr<TChaosModel> start =
        StartingState({MovieMode::Alone, "Blue to Red", 1, 0.55}, generator, credits);
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open((dir_ / "sweep.mp4").string(), 30, "", error)) << error;
    {
        SweepMovie movie(writer, MovieMode::Alone, *start, credits, DefaultVertexPalette());
        CancelHalfWay cancel(writer);
        auto copy = std::make_unique<TChaosModel>(*start);
        RecordSweep(*copy, generator, movie, cancel, credits);
        // After the cancel, the movie's Finish fails having painted fewer frames than the sweep
        // has passes.
        EXPECT_FALSE(movie.Finish());
        EXPECT_LT(movie.FramesPainted(), SweepPassCount(*start));
    }
    // The writer's Finish fails too, and the folder holds nothing, not even a temporary file.
    EXPECT_FALSE(writer.Finish(error));
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
