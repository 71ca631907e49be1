// chaosgame-render --poster, --quality and --memory-limit: the poster's counts against the plain
// run's picture, its PNG against the schemes' rule, and every refusal before any work.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "poster_grid.h"
#include "poster_painter.h"
#include "run_process.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string Tool = CHAOSGAME_RENDER_PATH;

// Eleven passes, from 0.40 to 0.50 in steps of 0.01.
const std::vector<std::string> Sweep = {"--vertex", "0,0",  "--vertex", "499,0", "--vertex", "250,499",
                                        "--from",   "0.40", "--to",     "0.50",  "--step",   "0.01"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    // Concatenates argument lists. The left operand is a copy, so Sweep itself is never changed.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads the whole file; empty if it cannot be opened.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A --grid file's counts, read as little-endian int32.
std::vector<std::int32_t> Counts(const std::string& bytes)
{
    // Four bytes per count; trailing bytes short of four are dropped. The bytes 01 02 00 00 give
    // 0x0201 = 513, and FF FF FF FF gives -1 through the int32 conversion.
    std::vector<std::int32_t> counts(bytes.size() / 4);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
        counts[i] = std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                 std::uint32_t(b[3]) << 24);
    }
    return counts;
}

// Runs the tool in dir_, overriding any WorkingFolder the caller set, so relative output names
// land in the scratch folder.
class RenderPoster : public test_support::ScratchFolderTest {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments, ProcessSetup setup = {})
    {
        setup.WorkingFolder = dir_.string();
        return RunProcess(Tool, arguments, setup);
    }
};

// The same command with and without --poster: the same figures and the same saved exploration,
// and each K x K block of the poster's x-major grid adds up to its cell of the picture's grid.
TEST_F(RenderPoster, ItsBlocksAddUpToThePlainGridAndTheRestIsAsWithoutIt)
{
    const ProcessResult plain = Run(Sweep + std::vector<std::string>{"--grid", "plain.grid", "--save", "plain.cge"});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    const std::vector<std::int32_t> picture = Counts(ReadAll(dir_ / "plain.grid"));
    ASSERT_EQ(picture.size(), std::size_t(CellCount));
    for (const std::int32_t k : {2, 4}) {
        SCOPED_TRACE("K = " + std::to_string(k));
        const ProcessResult poster = Run(Sweep + std::vector<std::string>{"--poster", std::to_string(k), "--grid",
                                                                          "poster.grid", "--save", "poster.cge"});
        ASSERT_EQ(poster.Status, 0) << poster.Err;
        // Standard output holds the run's figures, which must be the same with --poster.
        EXPECT_EQ(poster.Out, plain.Out);
        EXPECT_EQ(ReadAll(dir_ / "poster.cge"), ReadAll(dir_ / "plain.cge"));
        const std::vector<std::int32_t> cells = Counts(ReadAll(dir_ / "poster.grid"));
        // Each picture cell becomes a K by K block, so the poster's side is PictureSize times K.
        const std::size_t side = std::size_t(PictureSize * k);
        ASSERT_EQ(cells.size(), side * side);
        std::int64_t differ = 0;
        // Both grids are x-major: cell (x, y) is at x * side + y. With K = 2, picture cell (3, 5)
        // is the sum of poster cells x 6 to 7, y 10 to 11.
        for (std::size_t x = 0; x < std::size_t(PictureSize); ++x)
            for (std::size_t y = 0; y < std::size_t(PictureSize); ++y) {
                std::int64_t sum = 0;
                for (std::size_t i = 0; i < std::size_t(k); ++i)
                    for (std::size_t j = 0; j < std::size_t(k); ++j)
                        sum += cells[(x * k + i) * side + y * k + j];
                // differ counts mismatching picture cells, so a failure shows how many there are.
                differ += sum != picture[x * PictureSize + y] ? 1 : 0;
            }
        EXPECT_EQ(differ, 0);
    }
}

// The PNG at K = 2: 1000 x 1000 pixels, each as the scheme's rule paints the poster's counts, K and
// Q in its text chunks and the exploration inside, which opens with its quality.
TEST_F(RenderPoster, ItsPngShowsTheSchemesRuleOnTheCountsAndNamesKAndQ)
{
    for (const char* scheme : {"Color Neighbor Shadows", "Log White to Black"}) {
        SCOPED_TRACE(scheme);
        const ProcessResult result =
            Run(Sweep + std::vector<std::string>{"--poster", "2", "--quality", "2", "--scheme", scheme,
                                                 "--color-multiplier", "5", "--png", "p.png", "--grid", "p.grid"});
        ASSERT_EQ(result.Status, 0) << result.Err;
        // 1000 by 1000 at K = 2 means a picture side of 500 cells.
        const QImage image(QString::fromStdString((dir_ / "p.png").string()));
        ASSERT_EQ(image.width(), 1000);
        ASSERT_EQ(image.height(), 1000);
        // QImage reads the PNG's text chunks by key.
        EXPECT_EQ(image.text("Poster Factor").toStdString(), "2");
        EXPECT_EQ(image.text("Poster Quality").toStdString(), "2");
        const std::vector<std::int32_t> cells = Counts(ReadAll(dir_ / "p.grid"));
        ASSERT_EQ(cells.size(), std::size_t(1000 * 1000));
        // The poster is rebuilt from the grid file and repainted with the same scheme and
        // multiplier 5, so the PNG is checked against PosterPainter pixel for pixel.
        PosterGrid poster(2);
        for (std::int32_t x = 0; x < 1000; ++x)
            for (std::int32_t y = 0; y < 1000; ++y)
                poster.Cell(x, y) = cells[std::size_t(x) * 1000 + std::size_t(y)];
        PosterPainter painter(poster, scheme, 5);
        std::vector<std::uint32_t> row(1000);
        std::int64_t differ = 0, coloured = 0;
        for (std::int32_t y = 0; y < 1000; ++y) {
            // PaintRow fills 1000 colours for row y. Each is compared with a TColor built from the
            // PNG pixel's red, green and blue.
            painter.PaintRow(y, row.data());
            for (std::int32_t x = 0; x < 1000; ++x) {
                const QRgb pixel = image.pixel(x, y);
                const TColor shown =
                    RgbColor(std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel)));
                differ += shown != row[std::size_t(x)] ? 1 : 0;
                coloured += shown != ColorBlack ? 1 : 0;
            }
        }
        EXPECT_EQ(differ, 0);
        // More than 50,000 non-black pixels out of a million keeps an all-black image from passing
        // by matching.
        EXPECT_GT(coloured, 50000);
    }
    // --runs 0 loads the exploration stored in p.png, here from the last scheme, and saves it
    // again; its JSON must carry quality 2.
    const ProcessResult reopened = Run({"--open", "p.png", "--runs", "0", "--save", "again.cge"});
    ASSERT_EQ(reopened.Status, 0) << reopened.Err;
    EXPECT_NE(ReadAll(dir_ / "again.cge").find("\"quality\": 2"), std::string::npos);
}

// --png16: the gray level of each pixel in 16 bits, in all three channels, as the painter gives it.
TEST_F(RenderPoster, ItsSixteenBitPngHoldsTheGrayLevels)
{
    const ProcessResult result = Run(Sweep + std::vector<std::string>{"--poster", "2", "--scheme", "Log Black to White",
                                                                      "--png", "p.png", "--png16", "--grid", "p.grid"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const QImage read(QString::fromStdString((dir_ / "p.png").string()));
    // Depth 64 means QImage holds 16 bits for each of four channels.
    ASSERT_EQ(read.depth(), 64) << "not 16 bits per channel";
    // RGBX64 lets each scan line be read as QRgba64 values.
    const QImage image = read.convertToFormat(QImage::Format_RGBX64);
    ASSERT_EQ(image.width(), 1000);
    const std::vector<std::int32_t> cells = Counts(ReadAll(dir_ / "p.grid"));
    PosterGrid poster(2);
    for (std::int32_t x = 0; x < 1000; ++x)
        for (std::int32_t y = 0; y < 1000; ++y)
            poster.Cell(x, y) = cells[std::size_t(x) * 1000 + std::size_t(y)];
    // Painted with multiplier 1 and a final argument of true. Its values are compared directly
    // with the 16-bit levels.
    PosterPainter painter(poster, "Log Black to White", 1, true);
    std::vector<std::uint32_t> row(1000);
    std::int64_t differ = 0, fine = 0;
    for (std::int32_t y = 0; y < 1000; ++y) {
        painter.PaintRow(y, row.data());
        const auto* pixels = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
        for (std::int32_t x = 0; x < 1000; ++x) {
            const QRgba64 p = pixels[x];
            // Red must equal the painter's value, and green and blue must equal red.
            differ += p.red() != row[std::size_t(x)] || p.green() != p.red() || p.blue() != p.red();
            // An 8-bit level v widened to 16 bits becomes v * 257, so 255 becomes 65535. A level
            // not divisible by 257 is finer than 8 bits.
            fine += p.red() % 257 != 0;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(fine, 0) << "every level is an 8-bit one";
}

// Painted by vertex with pure red, green and blue vertices: from 0.40 on, the cells within 150 of a
// corner are reached only by moves towards that corner, so every lit pixel there has only its
// vertex's channel, on the poster the file shows.
TEST_F(RenderPoster, ByVertexEachCornerHasItsVertexsColourAlone)
{
    const ProcessResult result =
        Run(Sweep + std::vector<std::string>{"--poster", "2", "--png", "p.png", "--scheme", "By Vertex",
                                             "--vertex-colors", "FF0000,00FF00,0000FF"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // RGB32 makes pixel() return 0xffRRGGBB; masking with 0xFFFFFF drops the alpha byte.
    const QImage image =
        QImage(QString::fromStdString((dir_ / "p.png").string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.width(), 1000);
    struct Corner {
        const char* Name;
        std::int32_t Left, Top, Right, Bottom;  // poster cells, inside the frame
        QRgb Channel;
    } const corners[] = {
        {"red at (0, 0)", 1, 1, 300, 300, qRgb(255, 0, 0)},
        {"green at (499, 0)", 700, 1, 999, 300, qRgb(0, 255, 0)},
        {"blue at (250, 499)", 1, 700, 999, 999, qRgb(0, 0, 255)},
    };
    // Poster cells are picture cells times 2, so 300 is 150 picture cells, and 700 to 999 lie
    // within 150 of 499. Each rectangle starts at 1 to stay inside the frame.
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.Name);
        std::int64_t lit = 0, mixed = 0;
        for (std::int32_t y = c.Top; y < c.Bottom; ++y)
            for (std::int32_t x = c.Left; x < c.Right; ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                lit += pixel != 0 ? 1 : 0;
                // Any bit outside the corner's own channel counts as mixed; pure red at the red
                // corner gives 0.
                mixed += (pixel & ~c.Channel & 0xFFFFFF) != 0 ? 1 : 0;
            }
        // More than 1000 lit pixels, so an empty corner cannot pass.
        EXPECT_GT(lit, 1000);
        EXPECT_EQ(mixed, 0);
    }
}

// Quality 2 at one multiplier is two ordinary runs there, and is saved with the exploration.
TEST_F(RenderPoster, QualityTwoAtOneMultiplierEqualsTwoRuns)
{
    // --from and --to are both 0.62: one multiplier, so no --step.
    const std::vector<std::string> one = {"--vertex", "0,0",    "--vertex", "499,0", "--vertex",
                                          "250,499",  "--from", "0.62",     "--to",  "0.62"};
    const ProcessResult twice = Run(one + std::vector<std::string>{"--runs", "2", "--grid", "twice.grid"});
    const ProcessResult quality =
        Run(one + std::vector<std::string>{"--quality", "2", "--grid", "quality.grid", "--save", "q.cge"});
    ASSERT_EQ(twice.Status, 0) << twice.Err;
    ASSERT_EQ(quality.Status, 0) << quality.Err;
    EXPECT_EQ(quality.Out, twice.Out);
    // Quality 2 must give the same counts as two runs, byte for byte.
    EXPECT_EQ(ReadAll(dir_ / "quality.grid"), ReadAll(dir_ / "twice.grid"));
    EXPECT_NE(ReadAll(dir_ / "q.cge").find("\"quality\": 2"), std::string::npos);
}

// Refused with status 2 and one line, before the sweep (no progress) and writing nothing.
TEST_F(RenderPoster, WhatCannotBeDoneIsRefusedBeforeAnyWork)
{
    // A saved exploration, used at the end once with its count changed and once as it is.
    const ProcessResult swept = Run(Sweep + std::vector<std::string>{"--save", "swept.cge"});
    ASSERT_EQ(swept.Status, 0) << swept.Err;
    // At 500 cells a side, --poster 16 is 8000 by 8000 four-byte counts: 256,000,000 bytes, 244.1
    // MiB, shown rounded up as 245. 200M reads as 200 MiB, and 400000000 bytes is 381 MiB rounded
    // down. By Vertex at 8 is 64,000,000 bytes of counts times seven, 427.3 MiB, shown as 428.
    struct Case {
        std::vector<std::string> Arguments;
        std::string Message;
    } const cases[] = {
        {{"--poster", "3", "--png", "out.png"}, "--poster takes 2, 4, 8 or 16, not '3'"},
        {{"--poster", "32", "--grid", "out.grid"}, "--poster takes 2, 4, 8 or 16, not '32'"},
        {{"--poster", "16", "--png", "out.png", "--memory-limit", "200M"},
         "--poster 16 needs 245 MiB of memory, more than the limit of 200 MiB (--memory-limit)"},
        {{"--poster", "16", "--grid", "-", "--memory-limit", "400000000"},
         "--poster 16 needs 488 MiB of memory, more than the limit of 381 MiB (--memory-limit)"},
        {{"--poster", "2", "--png", "out.png", "--memory-limit", "12Q"}, "--memory-limit takes a size"},
        {{"--png", "out.png", "--memory-limit", "2G"}, "--memory-limit limits a poster's memory: it needs --poster K"},
        {{"--poster", "2"}, "--poster needs --png FILE or --grid FILE"},
        {{"--poster", "2", "--png", "out.png", "--runs", "0"}, "it needs --runs 1 or more"},
        {{"--poster", "2", "--png", "out.png", "--png16", "--scheme", "By Vertex"},
         "--png16: the scheme \"By Vertex\" has no more than 8 bits per channel"},
        // The colour sums of the schemes by vertex take six times the counts' memory.
        {{"--poster", "8", "--png", "out.png", "--scheme", "By Vertex", "--memory-limit", "400M"},
         "--poster 8 needs 428 MiB of memory, more than the limit of 400 MiB (--memory-limit)"},
        {{"--poster", "2", "--png", "out.png", "--movie", "out.mkv"}, "--poster and --movie cannot go together"},
        {{"--poster", "2", "--png", "out.png", "--png16", "--scheme", "Log Blue to Red"},
         "--png16: the scheme \"Log Blue to Red\" has no more than 8 bits per channel"},
        {{"--png", "out.png", "--png16"}, "--png16 writes a poster's PNG in 16 bits: it needs --poster K"},
        {{"--quality", "65", "--png", "out.png"}, "--quality takes a whole number from 1 to 64, not '65'"},
        {{"--quality", "0", "--png", "out.png"}, "--quality takes a whole number from 1 to 64, not '0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        ProcessSetup setup;
        setup.ErrorsOnTerminal = true;
        // Each case is appended to the sweep, with standard error on a terminal, so a missing '%'
        // shows the sweep had not begun.
        const ProcessResult result = Run(Sweep + c.Arguments, setup);
        EXPECT_EQ(result.Status, 2) << result.Err;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.find('%'), std::string::npos) << "the sweep had started";
        EXPECT_EQ(result.Out, "");
        // None of the outputs named by any case may exist afterwards.
        for (const char* output : {"out.png", "out.grid", "out.mkv"})
            EXPECT_FALSE(fs::exists(dir_ / output));
    }
    // An exploration whose count leaves room for one ordinary run only.
    std::string document = ReadAll(dir_ / "swept.cge");
    const std::string count = "\"iterationCount\": ";
    // Points just past the "iterationCount" key. The replace below spans up to the next comma, the
    // old number's length.
    const std::size_t at = document.find(count) + count.size();
    document.replace(at, document.find(',', at) - at, "9223372036655575807");
    std::ofstream(dir_ / "full.cge", std::ios::binary) << document;
    // With that count, --quality 2 is refused. The same file opened with --runs 0, which adds no
    // iterations, is accepted.
    const ProcessResult full = Run({"--open", "full.cge", "--quality", "2", "--png", "out.png"});
    EXPECT_EQ(full.Status, 2);
    EXPECT_NE(full.Err.find("--quality 2: the exploration --open starts from has run 9223372036655575807 iterations"),
              std::string::npos)
        << full.Err;
    EXPECT_EQ(Run({"--open", "full.cge", "--runs", "0", "--png", "ok.png"}).Status, 0);
    // An exploration that already has hits cannot become a poster.
    const ProcessResult opened = Run({"--open", "swept.cge", "--poster", "2", "--png", "out.png"});
    EXPECT_EQ(opened.Status, 2);
    EXPECT_NE(opened.Err.find("has hits already"), std::string::npos) << opened.Err;
    EXPECT_FALSE(fs::exists(dir_ / "out.png"));
}

// Where the memory runs out anyway (ulimit -v), the poster ends with a message and leaves nothing.
TEST_F(RenderPoster, MemoryThatCannotBeHadEndsWithAMessage)
{
#if defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test body.
    GTEST_SKIP() << "an address space limit and AddressSanitizer exclude each other";
#endif
    ProcessSetup setup;
    // 400 MiB of address space: 400 shifted left by 20.
    setup.AddressSpaceLimit = 400L << 20;
    const ProcessResult result =
        Run({"--vertex", "0,0", "--poster", "16", "--grid", "out.grid", "--memory-limit", "10G"}, setup);
    // Signal 0 and status 1: the tool exited with its own message, neither killed nor refusing
    // with 2.
    EXPECT_EQ(result.Signal, 0);
    EXPECT_EQ(result.Status, 1) << result.Err;
    // 8000 by 8000 four-byte counts are 256,000,000 bytes, 244 MiB rounded down.
    EXPECT_NE(result.Err.find("--poster 16: the 244 MiB of the poster's counts could not be had"), std::string::npos)
        << result.Err;
    EXPECT_FALSE(fs::exists(dir_ / "out.grid"));
}

}  // namespace
