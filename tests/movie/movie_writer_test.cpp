/*
 * Writes movies through MovieWriter into a scratch folder and reads them back with the decoder,
 * which is separate from the writer. For each format it checks the codec, frame count, size, frame
 * rate and comment, and the exact pictures where the codec keeps them. It also checks that a
 * cancelled, abandoned or refused export leaves the folder as it found it. TestPicture gives each
 * frame number a different picture, and Contents and Read let the tests inspect the folder and the
 * bytes of a file kept in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "chaos_model.h"
#include "movie_decoding.h"
#include "movie_writer.h"
#include "scratch_folder.h"

namespace {

using MovieWriterTest = test_support::ScratchFolderTest;

// Pictures that differ from one to the next and have few colours, as the chaos game's do.
std::vector<TColor> TestPicture(int n)
{
    // About 4 cells in every 29 along each diagonal band are coloured; the band shifts by 17 per
    // frame and its red grows by 40 per frame, so frames 0 to 6 keep red within 0 to 240.
    std::vector<TColor> picture(CellCount, ColorWindowBackground);
    for (std::int32_t y = 0; y < PictureSize; ++y)
        for (std::int32_t x = 0; x < PictureSize; ++x)
            if ((x + 3 * y + 17 * n) % 29 < 4)
                picture[std::size_t(y * PictureSize + x)] =
                    RgbColor(std::uint8_t(40 * n), 0, std::uint8_t(255 - x / 2));
    // The first PictureSize cells, the top row in this row-major layout, are always black.
    for (std::int32_t i = 0; i < PictureSize; ++i)
        picture[std::size_t(i)] = ColorBlack;
    return picture;
}

std::vector<std::filesystem::path> Contents(const std::filesystem::path& dir)
{
    // Lists the folder's entries without recursing; their order is unspecified, and the tests only
    // count them.
    return {std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()};
}

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Binary mode, so the bytes come back with no newline translation.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FormatCase {
    const char* Name;
    const char* Codec;
    bool KeepsComment;
    bool ExactPictures;
};

TEST_F(MovieWriterTest, EachFormatDecodesToItsFramesWithTheSettingsAsComment)
{
    // H.264 and VP9 lose detail, so only their count, size and comment are checked; FFV1 is
    // lossless.
    const FormatCase cases[] = {
        {"sweep.mp4", "h264", true, false},
        {"sweep.webm", "vp9", true, false},
        {"sweep.mkv", "ffv1", true, true},
        // FFmpeg's GIF muxer writes no comment; the pictures have few colours and stay exact.
        {"sweep.gif", "gif", false, true},
    };
    // Large, as an exploration with a full grid is.
    std::string comment = "{\"format\":\"chaos-game-exploration\",\"grid\":\"";
    // About 200,000 bytes, so the comment tag must hold a long value in each container that keeps
    // it.
    comment.append(200000, 'A');
    comment += "\"}";
    constexpr int frames = 7;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path path = dir_ / c.Name;
        MovieWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), 12, comment, error)) << error;
        for (int n = 0; n < frames; ++n)
            ASSERT_TRUE(writer.AddFrame(TestPicture(n).data()));
        ASSERT_TRUE(writer.Finish(error)) << error;
        EXPECT_EQ(writer.FramesEncoded(), frames);
        // The folder must hold only the finished movie; removing it at the end of each case lets
        // the next case expect exactly one entry again.
        EXPECT_EQ(Contents(dir_).size(), 1u) << "no temporary file is left";

        const DecodedMovie movie = DecodeMovie(path.string());
        ASSERT_TRUE(movie.Opened) << movie.Problem;
        EXPECT_EQ(movie.Codec, c.Codec);
        EXPECT_EQ(movie.FrameCount, frames);
        EXPECT_EQ(movie.Width, PictureSize);
        EXPECT_EQ(movie.Height, PictureSize);
        if (c.KeepsComment) {
            // Compared with == rather than EXPECT_EQ, so that a failure reports only the decoded
            // length instead of printing both 200,000-byte strings.
            EXPECT_TRUE(movie.Comment == comment) << "comment of " << movie.Comment.size() << " bytes";
        }
        if (c.ExactPictures) {
            ASSERT_EQ(movie.Pictures.size(), std::size_t(frames));
            for (int n = 0; n < frames; ++n)
                EXPECT_TRUE(movie.Pictures[std::size_t(n)] == TestPicture(n)) << "frame " << n;
        }
        std::filesystem::remove(path);
    }
}

TEST_F(MovieWriterTest, FrameRateIsTheStreams)
{
    // The same path is written again on each rate, so each pass also overwrites the file left by
    // the one before.
    for (int fps : {1, 25, 60}) {
        const std::filesystem::path path = dir_ / "rate.mkv";
        MovieWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), fps, "", error)) << error;
        ASSERT_TRUE(writer.AddFrame(TestPicture(0).data()));
        ASSERT_TRUE(writer.AddFrame(TestPicture(1).data()));
        ASSERT_TRUE(writer.Finish(error)) << error;
        EXPECT_DOUBLE_EQ(DecodeMovie(path.string()).FramesPerSecond, fps);
    }
}

TEST_F(MovieWriterTest, CancelledMovieLeavesNoFileAndKeepsTheOldOne)
{
    const std::filesystem::path kept = dir_ / "kept.mp4";
    // An existing file that a cancelled export of the same name must leave untouched.
    std::ofstream(kept) << "an earlier movie";
    for (const char* name : {"new.mkv", "kept.mp4"}) {
        SCOPED_TRACE(name);
        MovieWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open((dir_ / name).string(), 30, "", error)) << error;
        for (int n = 0; n < 3; ++n)
            ASSERT_TRUE(writer.AddFrame(TestPicture(n).data()));
        // After Cancel, the writer refuses further frames, and Finish fails with the cancellation
        // message.
        writer.Cancel();
        EXPECT_TRUE(writer.Cancelled());
        EXPECT_FALSE(writer.AddFrame(TestPicture(3).data()));
        EXPECT_FALSE(writer.Finish(error));
        EXPECT_EQ(error, "the export was cancelled");
        // Only kept.mp4 remains: neither the new movie nor any temporary file survives the
        // cancellation.
        ASSERT_EQ(Contents(dir_).size(), 1u);
        EXPECT_EQ(Read(kept), "an earlier movie");
    }
}

TEST_F(MovieWriterTest, UnfinishedMovieLeavesNoFile)
{
    {
        MovieWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open((dir_ / "dropped.webm").string(), 30, "", error)) << error;
        ASSERT_TRUE(writer.AddFrame(TestPicture(0).data()));
    }
    EXPECT_TRUE(Contents(dir_).empty());
}

TEST_F(MovieWriterTest, RefusedRequestsChangeNothing)
{
    // A folder named like a movie and an unrelated existing file, both of which every refusal must
    // leave in place.
    std::filesystem::create_directory(dir_ / "folder.mkv");
    std::ofstream(dir_ / "old.avi") << "kept";
    struct Refusal {
        std::filesystem::path Path;
        int Fps;
        const char* Names;
    };
    // Each refusal's message names its cause: the accepted extensions, the frame rate, or the path
    // part that is a folder or missing.
    const Refusal cases[] = {
        {dir_ / "old.avi", 30, ".mp4, .webm, .mkv, .gif"},
        {dir_ / "new.mp4", 0, "frame rate"},
        {dir_ / "new.mp4", 61, "frame rate"},
        {dir_ / "folder.mkv", 30, "folder.mkv"},
        {dir_ / "missing" / "new.gif", 30, "missing"},
    };
    for (const Refusal& c : cases) {
        MovieWriter writer;
        std::string error;
        EXPECT_FALSE(writer.Open(c.Path.string(), c.Fps, "", error)) << c.Path;
        EXPECT_NE(error.find(c.Names), std::string::npos) << error;
        // A writer whose Open failed accepts no frame.
        EXPECT_FALSE(writer.AddFrame(TestPicture(0).data()));
        EXPECT_EQ(Contents(dir_).size(), 2u);
        EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder.mkv"));
        EXPECT_EQ(Read(dir_ / "old.avi"), "kept");
    }
}

}  // namespace
