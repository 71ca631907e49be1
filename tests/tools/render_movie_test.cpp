// chaosgame-render --movie as a user runs it: its refusals, and the movie it leaves.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "chaos_model.h"
#include "exploration.h"
#include "movie_decoding.h"
#include "run_process.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// The same built tool, found through the CHAOSGAME_RENDER_PATH macro.
const std::string Tool = CHAOSGAME_RENDER_PATH;

using RenderMovie = test_support::ScratchFolderTest;

// Three vertices and five multipliers, 0.25 to 0.75, each sum exact in binary.
const std::vector<std::string> Sweep = {"--vertex", "0,0",  "--vertex", "499,0", "--vertex", "250,499",
                                        "--from",   "0.25", "--to",     "0.75",  "--step",   "0.125"};
// 0.25, 0.375, 0.5, 0.625, 0.75: five multipliers. Each is exact in binary, so the last is not
// lost to rounding.
constexpr std::int64_t Passes = 5;

// Joins argument lists. The left list is taken by value and extended.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The pixels where the movie's frame and the PNG differ.
int DifferingPixels(const std::vector<TColor>& frame, const std::string& png)
{
    QImage picture(QString::fromStdString(png));
    // A missing or wrong-sized picture returns CellCount, which fails any expectation of zero.
    if (picture.width() != PictureSize || picture.height() != PictureSize)
        return CellCount;
    int differing = 0;
    for (int y = 0; y < PictureSize; ++y) {
        for (int x = 0; x < PictureSize; ++x) {
            const QRgb p = picture.pixel(x, y);
            // Frames are stored row by row, PictureSize pixels per row. The PNG's alpha is
            // ignored.
            differing += frame[std::size_t(y * PictureSize + x)] != RgbColor(qRed(p), qGreen(p), qBlue(p));
        }
    }
    return differing;
}

TEST_F(RenderMovie, BadMovieArgumentsAreRefusedWithStatus2AndNoFile)
{
    // A file already present must survive every refusal unchanged.
    std::ofstream(dir_ / "old.mkv") << "kept";
    fs::create_directory(dir_ / "folder.mp4");
    // A valid movie name, so each case using it fails only on its other argument.
    const std::string movie = (dir_ / "m.mkv").string();
    struct Case {
        std::vector<std::string> Arguments;
        std::string MessagePart;
    };
    const std::vector<Case> cases = {
        {{"--movie", (dir_ / "m.avi").string()}, ".mp4, .webm, .mkv, .gif"},
        {{"--movie", (dir_ / "m").string()}, "--movie"},
        {{"--movie", ""}, "--movie: the file name is empty"},
        {{"--movie", movie, "--fps", "0"}, "--fps"},
        {{"--movie", movie, "--fps", "61"}, "--fps"},
        {{"--movie", movie, "--fps", "thirty"}, "--fps"},
        {{"--movie", movie, "--movie-mode", "sideways"}, "--movie-mode"},
        {{"--movie-mode", "growing"}, "need --movie"},
        {{"--fps", "30"}, "need --movie"},
        {{"--movie", (dir_ / "m.gif").string(), "--soundtrack"}, "--soundtrack: a .gif movie holds no sound"},
        {{"--movie", (dir_ / "m.GIF").string(), "--soundtrack", "--fps", "10"}, "holds no sound"},
        {{"--soundtrack"}, "--soundtrack needs --movie"},
        {{"--movie", (dir_ / "folder.mp4").string()}, "folder.mp4"},
        {{"--movie", (dir_ / "missing" / "m.gif").string()}, "missing"},
        {{"--movie", movie, "--png", movie}, "both name"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.Arguments)
            joined += a + " ";
        SCOPED_TRACE(joined);
        ProcessSetup setup;
        // Errors go to a terminal, where a progress bar would show. The absence of a percent sign
        // then proves the run never started.
        setup.ErrorsOnTerminal = true;
        const ProcessResult result = RunProcess(Tool, Sweep + c.Arguments, setup);
        EXPECT_EQ(result.Status, 2);
        EXPECT_NE(result.Err.find(c.MessagePart), std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.find('%'), std::string::npos) << "refused before the sweep: " << result.Err;
        EXPECT_EQ(result.Out, "");
        // Only old.mkv and folder.mp4 remain: no refused case created anything.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    }
    std::ifstream old(dir_ / "old.mkv");
    std::string content;
    old >> content;
    EXPECT_EQ(content, "kept");
}

TEST_F(RenderMovie, SecondRunIsRecordedAndItsLastGrowingFrameIsThePicture)
{
    const std::string movie = (dir_ / "sweep.mkv").string();
    const std::string png = (dir_ / "sweep.png").string();
    ProcessSetup setup;
    setup.ErrorsOnTerminal = true;
    // Of the two runs, only the second is recorded.
    const ProcessResult result =
        RunProcess(Tool,
                   Sweep + std::vector<std::string>{"--runs", "2", "--movie", movie, "--movie-mode", "growing", "--fps",
                                                    "12", "--png", png, "--scheme", "Log Blue to Red"},
                   setup);
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_NE(result.Err.find("100%"), std::string::npos) << "a progress bar on the terminal: " << result.Err;

    const DecodedMovie decoded = DecodeMovie(movie);
    ASSERT_TRUE(decoded.Opened) << decoded.Problem;
    EXPECT_EQ(decoded.FramesPerSecond, 12);
    // One frame per multiplier of the recorded run, so five frames.
    ASSERT_EQ(decoded.FrameCount, Passes) << "one frame per pass of one run";
    ASSERT_EQ(std::int64_t(decoded.Pictures.size()), Passes);

    // The comment is the exploration the recorded run starts from: one run done.
    ExplorationReadResult before = ReadExploration(decoded.Comment);
    ASSERT_TRUE(before.Value) << before.Problem;
    // The comment holds the state after the first run: 5 passes of 100000 iterations each, 500000
    // in all.
    EXPECT_EQ(before.Value->Model.IterationCount, Passes * 100000);
    EXPECT_EQ(before.Value->Model.VertexCount, 3);
    EXPECT_EQ(before.Value->Model.ColorScheme, "Log Blue to Red");

    const std::vector<TColor>& last = decoded.Pictures.back();
    // A growing movie's last frame holds everything, so it must equal the PNG written at the end.
    EXPECT_EQ(DifferingPixels(last, png), 0);
    // The first frame holds only the first pass, so it must differ from the last.
    EXPECT_FALSE(decoded.Pictures.front() == last);
}

// With --soundtrack each container holds a mono sound stream as long as the pictures (a movie's
// sound is tested in depth in movie_tests); without it, none.
TEST_F(RenderMovie, SoundtrackGivesEachContainerItsSoundAsLongAsThePictures)
{
    struct Case {
        const char* Name;
        bool Soundtrack;
        // Passes to the comparison with the decoded codec name. A non-empty value expects that
        // codec, an empty one expects no sound stream.
        const char* Codec;  // empty for none
        int Rate;
        // Allowed difference in samples. FLAC must match exactly.
        std::int64_t Slack;  // samples: AAC's and Opus's blocks (movie_soundtrack_test.cpp)
    };
    const Case cases[] = {{"s.mkv", true, "flac", 44100, 0},
                          {"s.mp4", true, "aac", 44100, 1024},
                          {"s.webm", true, "opus", 48000, 960},
                          {"n.mkv", false, "", 0, 0},
                          {"n.mp4", false, "", 0, 0}};
    // Must equal the --fps value of 7 passed to the tool.
    constexpr int fps = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string movie = (dir_ / c.Name).string();
        std::vector<std::string> arguments = Sweep + std::vector<std::string>{"--movie", movie, "--fps", "7"};
        if (c.Soundtrack)
            arguments.push_back("--soundtrack");
        const ProcessResult result = RunProcess(Tool, arguments);
        ASSERT_EQ(result.Status, 0) << result.Err;
        const DecodedMovie pictures = DecodeMovie(movie);
        EXPECT_EQ(pictures.FrameCount, Passes);
        const DecodedSound sound = DecodeSound(movie);
        EXPECT_EQ(sound.Codec, c.Codec);
        if (!c.Soundtrack)
            continue;
        EXPECT_EQ(sound.Channels, 1);
        // Five frames at 7 per second last 5/7 s. At 44100 Hz that is 31500 samples, and at 48000
        // Hz 240000 / 7, truncated to 34285.
        const std::int64_t expected = Passes * c.Rate / fps;
        // The expected count is derived from the sound's own rate, so a stream at the wrong length
        // fails even if it decodes.
        EXPECT_LE(std::abs(std::int64_t(sound.Samples.size()) - expected), c.Slack)
            << sound.Samples.size() << " samples, not " << expected;
    }
}

TEST_F(RenderMovie, AGrowingMovieByVertexEndsOnThePictureInTheColoursGiven)
{
    const std::string movie = (dir_ / "sweep.mkv").string();
    const std::string png = (dir_ / "sweep.png").string();
    const ProcessResult result = RunProcess(
        Tool, Sweep + std::vector<std::string>{"--movie", movie, "--movie-mode", "growing", "--png", png, "--scheme",
                                               "By Vertex", "--vertex-colors", "FF0000,00FF00,0000FF"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const DecodedMovie decoded = DecodeMovie(movie);
    ASSERT_TRUE(decoded.Opened) << decoded.Problem;
    ASSERT_EQ(std::int64_t(decoded.Pictures.size()), Passes);
    // The last growing frame must again match the PNG, here in vertex colours.
    EXPECT_EQ(DifferingPixels(decoded.Pictures.back(), png), 0);
    // Near vertex 0, (0, 0), only jumps towards it land, at every multiplier of the sweep: red alone.
    int lit = 0;
    // A 39 by 39 square near (0, 0), excluding row and column 0.
    for (int y = 1; y < 40; ++y) {
        for (int x = 1; x < 40; ++x) {
            const TColor pixel = decoded.Pictures.back()[std::size_t(y * PictureSize + x)];
            lit += pixel != ColorBlack;
            EXPECT_EQ(GreenOf(pixel) + BlueOf(pixel), 0) << x << ", " << y;
        }
    }
    // More than 100 lit pixels, so the red-only check did not pass merely on black.
    EXPECT_GT(lit, 100);
}

TEST_F(RenderMovie, EachFormatHoldsOneFramePerPass)
{
    // MKV is covered by the tests above.
    for (const char* name : {"sweep.mp4", "sweep.webm", "sweep.gif"}) {
        SCOPED_TRACE(name);
        const std::string movie = (dir_ / name).string();
        const ProcessResult result = RunProcess(Tool, Sweep + std::vector<std::string>{"--movie", movie});
        ASSERT_EQ(result.Status, 0) << result.Err;
        const DecodedMovie decoded = DecodeMovie(movie);
        ASSERT_TRUE(decoded.Opened) << decoded.Problem;
        EXPECT_EQ(decoded.FrameCount, Passes);
        // A GIF counts its delays in hundredths of a second: 30 frames per second become 3/100 s each.
        EXPECT_NEAR(decoded.FramesPerSecond, 30, std::string(name) == "sweep.gif" ? 100.0 / 3 - 30 + 1e-9 : 0);
    }
    // Exactly the three movies remain: no temporary files are left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3) << "no temporary file";
}

}  // namespace
