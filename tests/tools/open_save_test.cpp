// chaosgame-render's saved explorations: --save after the runs, --open before them, the PNG that
// carries its exploration, and files that are not explorations refused before anything is written.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "exploration.h"
#include "exploration_file.h"
#include "run_process.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// The tool's path comes from the build as the CHAOSGAME_RENDER_PATH macro, so the tests run the
// built program as a separate process.
const std::string Tool = CHAOSGAME_RENDER_PATH;

// Three vertices with coordinates inside a 500 by 500 square. Every test that starts a run begins
// its arguments with them.
const std::vector<std::string> Triangle = {"--vertex", "20,480", "--vertex", "480,480", "--vertex", "250,20"};
// Settings away from every default, so that a setting not carried over by --open shows.
const std::vector<std::string> Settings = {"--from",
                                           "0.45",
                                           "--to",
                                           "0.55",
                                           "--step",
                                           "0.05",
                                           "--scheme",
                                           "Log Red to Blue",
                                           "--color-multiplier",
                                           "3",
                                           "--delay",
                                           "10",
                                           "--instrument",
                                           "40",
                                           "--sustain"};

// Joins two argument lists. It takes the left list by value, so each test can chain fixed lists
// with per-call ones.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string ReadAll(const fs::path& path)
{
    // The file is read in binary mode, so the PNG and grid bytes compare exactly. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // Writes raw bytes with nothing added. An empty string leaves a file of size zero.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every name in a folder with its content, to show that a run changed nothing.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    // A std::map keeps the names sorted, so two snapshots of the same folder compare equal
    // whatever order the directory lists them in.
    std::map<std::string, std::string> contents;
    // Only regular files under 1 MiB are read. The 2 GiB sparse huge.cge and the 1 MiB
    // long-scheme.cge count by name alone. The FIFO is never opened, because opening it would
    // block.
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] =
            entry.is_regular_file() && entry.file_size() < (1 << 20) ? ReadAll(entry.path()) : "(not read)";
    return contents;
}

// A picture whose exploration chunk declares a gigabyte, with only its first bytes there.
std::string HugeChunkPicture(const std::string& png)
{
    // Finds the first zTXt chunk type. The 4 bytes before it are the chunk's big-endian length.
    const std::size_t type = png.find("zTXt");
    // Replaces that length with 0x40000000, the 1073741824 bytes quoted in the refusal. It then
    // keeps only 200 bytes from the type on, so the file ends long before the declared data.
    return png.substr(0, type - 4) + std::string("\x40\0\0\0", 4) + png.substr(type, 200);
}

class SavedExplorations : public test_support::ScratchFolderTest {
protected:
    // Every file a test makes lives in the scratch folder dir_.
    std::string In(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the tool and requires exit status 0. The ASSERT only ends this helper, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE to stop the test.
    void Run(const std::vector<std::string>& arguments)
    {
        const ProcessResult result = RunProcess(Tool, arguments);
        ASSERT_EQ(result.Status, 0) << result.Err;
        // Keeps the run's standard output, the figures it prints, so two runs can be compared.
        lastFigures_ = result.Out;
    }
    // Standard output of the last successful Run. It is overwritten by each call.
    std::string lastFigures_;
};

std::vector<QRgb> Pixels(const std::string& path)
{
    // A missing or unreadable file gives a null image of size 0, and so an empty vector.
    QImage image(QString::fromStdString(path));
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) | 0xFF000000u);
    return pixels;
}

TEST_F(SavedExplorations, ARunAfterOpeningEqualsTheRunHadTheProgramNeverStopped)
{
    // One run saved, as a document and as a picture; a second run with everything given anew.
    ASSERT_NO_FATAL_FAILURE(
        Run(Triangle + Settings + std::vector<std::string>{"--save", In("a.cge"), "--png", In("a.png")}));
    // The reference run does both runs in one process. Opening a.cge and running once more must
    // give exactly its outputs.
    ASSERT_NO_FATAL_FAILURE(
        Run(Triangle + Settings +
            std::vector<std::string>{"--runs", "2", "--save", In("both.cge"), "--grid", In("both.grid"), "--png",
                                     In("both.png"), "--row", "250", "--midi", In("both.mid")}));
    // Copied because the Run calls in the loop overwrite lastFigures_.
    const std::string figures = lastFigures_;
    // The saved document and the PNG that carries it must restore the same state.
    for (const char* opened : {"a.cge", "a.png"}) {
        SCOPED_TRACE(opened);
        // Nothing but the file: every setting, the sound's included, comes from it.
        ASSERT_NO_FATAL_FAILURE(Run({"--open", In(opened), "--runs", "1", "--save", In("b.cge"), "--grid", In("b.grid"),
                                     "--png", In("b.png"), "--row", "250", "--midi", In("b.mid")}));
        // Byte-for-byte equality of the printed figures, the saved document, the grid and the MIDI
        // shows that the generator's state is restored, not only the settings.
        EXPECT_EQ(lastFigures_, figures);
        EXPECT_TRUE(ReadAll(dir_ / "b.cge") == ReadAll(dir_ / "both.cge")) << "the saved explorations differ";
        EXPECT_TRUE(ReadAll(dir_ / "b.grid") == ReadAll(dir_ / "both.grid")) << "the grids differ";
        EXPECT_TRUE(ReadAll(dir_ / "b.mid") == ReadAll(dir_ / "both.mid")) << "the playbacks differ";
        EXPECT_TRUE(Pixels(In("b.png")) == Pixels(In("both.png"))) << "the pictures differ";
    }
    // And the saved state is a real continuation: not the state of one run.
    const ExplorationReadResult one = LoadExplorationFile(In("a.cge"));
    const ExplorationReadResult two = LoadExplorationFile(In("both.cge"));
    ASSERT_TRUE(one.Value && two.Value) << one.Problem << two.Problem;
    // Two runs of the same settings must double the iteration count, so the second run continued
    // from the first.
    EXPECT_EQ(two.Value->Model.IterationCount, 2 * one.Value->Model.IterationCount);
    // The generator state advanced during the second run, so a saved state differs from one saved
    // a run earlier.
    EXPECT_NE(two.Value->Generator, one.Value->Generator);
}

TEST_F(SavedExplorations, SettingsGivenOnTheCommandLineOverrideTheOpenedOnes)
{
    ASSERT_NO_FATAL_FAILURE(Run(Triangle + Settings + std::vector<std::string>{"--save", In("a.cge")}));
    // With --runs 0 nothing is rendered. The saved file is the opened one with the command-line
    // settings laid over it.
    ASSERT_NO_FATAL_FAILURE(Run({"--open", In("a.cge"), "--runs", "0", "--scheme", "Black to White", "--no-sustain",
                                 "--to", "0.60", "--vertex", "7,9", "--save", In("b.cge")}));
    const ExplorationReadResult a = LoadExplorationFile(In("a.cge"));
    const ExplorationReadResult b = LoadExplorationFile(In("b.cge"));
    ASSERT_TRUE(a.Value && b.Value) << a.Problem << b.Problem;
    // The expected state starts from the opened file, and only the fields that the given options
    // touch are changed.
    Exploration expected = *a.Value;
    expected.Model.ColorScheme = "Black to White";
    // The view's colour item changes along with the scheme name, and the comparison checks both.
    expected.View.ColorItem = 2;
    expected.Sound.Sustain = false;
    expected.Model.DistanceTo = 0.60;
    // --vertex adds to the opened triangle rather than replacing it: the new point becomes index 3
    // and the count becomes 4.
    expected.Model.VertexX[3] = 7;
    expected.Model.VertexY[3] = 9;
    expected.Model.VertexCount = 4;
    EXPECT_TRUE(*b.Value == expected);
    EXPECT_EQ(b.Value->Sound.Instrument, 40) << "kept from the opened file";
}

TEST_F(SavedExplorations, ThePngCarriesTheSavedDocumentForAnIndependentReader)
{
    ASSERT_NO_FATAL_FAILURE(
        Run(Triangle + Settings + std::vector<std::string>{"--save", In("s.cge"), "--png", In("p.png")}));
    // An independent Python script extracts the text chunk under the exploration keyword. This
    // shows the PNG holds the document in standard PNG text form.
    const ProcessResult read =
        RunProcess(PYTHON3_PATH, {PNG_TEXT_CHUNK_SCRIPT, In("p.png"), std::string(ExplorationPngKeyword)});
    ASSERT_EQ(read.Status, 0) << read.Err;
    // The extracted text must equal the .cge written by the same run.
    EXPECT_TRUE(read.Out == ReadAll(dir_ / "s.cge")) << read.Out.substr(0, 200);
    // The script reports on standard error where the chunk sits. The check requires it to come
    // before the image data.
    EXPECT_NE(read.Err.find("before the image data"), std::string::npos)
        << "readers that stop at the image data miss it: " << read.Err;
}

TEST_F(SavedExplorations, AFileThatIsNotAnExplorationIsRefusedAndNothingIsWritten)
{
    // A valid document from which each damaged variant is derived by a single text replacement.
    ASSERT_NO_FATAL_FAILURE(Run(Triangle + std::vector<std::string>{"--save", In("good.cge")}));
    const std::string good = ReadAll(dir_ / "good.cge");
    // Replaces only the first occurrence. The test relies on each searched text being present in
    // good.cge.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    WriteFile(dir_ / "truncated.cge", good.substr(0, good.size() / 2));
    WriteFile(dir_ / "empty.cge", "");
    WriteFile(dir_ / "other-format.cge", replaced("\"chaos-game-exploration\"", "\"chaos-game-picture\""));
    // One more than the version this build writes, so the file claims a format from a later
    // program.
    const std::string newer = std::to_string(ExplorationFormatVersion + 1);
    WriteFile(dir_ / "newer.cge",
              replaced("\"version\": " + std::to_string(ExplorationFormatVersion), "\"version\": " + newer));
    // Renaming the key removes the hit grid while leaving the JSON well formed.
    WriteFile(dir_ / "no-grid.cge", replaced("\"grid\"", "\"grit\""));
    QImage plain(20, 20, QImage::Format_RGB32);
    plain.fill(Qt::white);
    ASSERT_TRUE(plain.save(QString::fromStdString(In("plain.png")), "PNG"));
    // A PNG whose exploration text chunk holds only the first 300 bytes of a valid document.
    QImage damaged = plain;
    damaged.setText(QString::fromLatin1(ExplorationPngKeyword.data(), ExplorationPngKeyword.size()),
                    QString::fromStdString(good.substr(0, 300)));
    ASSERT_TRUE(damaged.save(QString::fromStdString(In("damaged.png")), "PNG"));
    fs::create_directory(dir_ / "folder.cge");
    ASSERT_EQ(mkfifo((dir_ / "fifo.cge").c_str(), 0600), 0);  // opening it would wait for a writer
    ASSERT_NO_FATAL_FAILURE(Run(Triangle + std::vector<std::string>{"--png", In("good.png")}));
    const std::string png = ReadAll(dir_ / "good.png");
    const std::size_t type = png.find("zTXt");
    ASSERT_NE(type, std::string::npos);
    // Reads the chunk's 4-byte big-endian length from the bytes just before its type.
    const std::size_t length = std::size_t(std::uint8_t(png[type - 4])) << 24 |
                               std::size_t(std::uint8_t(png[type - 3])) << 16 |
                               std::size_t(std::uint8_t(png[type - 2])) << 8 | std::uint8_t(png[type - 1]);
    // A whole chunk is its length plus 12 bytes: 4 for the length, 4 for the type and 4 for the
    // CRC.
    const std::string chunk = png.substr(type - 4, length + 12);
    // Inserts a copy of the chunk just before the original, so the picture holds two exploration
    // chunks.
    WriteFile(dir_ / "two.png", png.substr(0, type - 4) + chunk + png.substr(type - 4));
    std::string wrongChecksum = png;
    // Offset type+6 is the third data byte, since the data starts at type+4. Flipping one bit
    // there leaves the stored CRC wrong.
    wrongChecksum[type + 6] ^= 1;
    WriteFile(dir_ / "bad-checksum.png", wrongChecksum);
    WriteFile(dir_ / "huge-chunk.png", HugeChunkPicture(png));
    // The JSON escape for ESC, a terminal control character, follows 1 MiB of x in the scheme
    // name. The message must quote only 80 characters, mark the cut, and leave the control
    // character out.
    WriteFile(dir_ / "long-scheme.cge", replaced("\"Blue to Red\"", "\"" + std::string(1 << 20, 'x') + "\\u001b[2J\""));
    {
        // Sparse: refused by its size, never read.
        std::ofstream(dir_ / "huge.cge").put('{');
        // resize_file extends the file without writing data, so the 2 GiB cost no disk. The size
        // alone must cause the refusal.
        fs::resize_file(dir_ / "huge.cge", std::uintmax_t(2) << 30);
    }

    struct Case {
        std::string File;
        std::string Problem;  // a part of the message
        // Extra arguments added after the fixed ones. Only the vertex-limit case uses them.
        std::vector<std::string> More = {};
    };
    const std::vector<Case> cases = {
        {"missing.cge", "it does not exist"},
        {"truncated.cge", "its text is cut short or damaged"},
        {"empty.cge", "its text is cut short or damaged"},
        {"other-format.cge", "not an exploration of Chaos Game Explorer"},
        {"newer.cge", "saved by a newer Chaos Game Explorer (format version " + newer + ")"},
        {"no-grid.cge", "it has no hit grid"},
        {"plain.png", "a PNG picture without a saved exploration"},
        {"damaged.png", "its text is cut short or damaged"},
        {"folder.cge", "it is a folder"},
        {"fifo.cge", "it is a FIFO, not a file"},
        // A picture's chunks are checked before their sizes are believed, with no library's warnings.
        {"two.png", "a PNG picture with two saved explorations"},
        {"bad-checksum.png", "a chunk's checksum is wrong"},
        {"huge-chunk.png", "a PNG picture cut short (a chunk declares 1073741824 bytes"},
        // A value is quoted a line's worth at most, and with no control character the terminal obeys.
        {"long-scheme.cge", "colour scheme \"" + std::string(80, 'x') + "\xE2\x80\xA6\" is not one of"},
        {"huge.cge", "2048.0 MB, far more than any exploration"},
        {"good.cge", "has 3 vertices, and 98 more make more than 100",
         [] {
             // 98 vertices added to the opened triangle's 3 make 101, one over the limit of 100
             // named in the message.
             std::vector<std::string> vertices;
             for (int i = 0; i < 98; ++i)
                 vertices.insert(vertices.end(), {"--vertex", std::to_string(i) + ",1"});
             return vertices;
         }()},
    };
    // The snapshot is taken after every input exists. Any out.cge, out.png or out.grid appearing
    // later changes it.
    const auto before = Contents(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        // Each case asks for all three outputs, so the check that nothing is written covers the
        // document, the picture and the grid.
        const ProcessResult result =
            RunProcess(Tool, std::vector<std::string>{"--open", In(c.File), "--save", In("out.cge"), "--png",
                                                      In("out.png"), "--grid", In("out.grid")} +
                                 c.More);
        // Status 2 for each refusal, as for the other bad arguments.
        EXPECT_EQ(result.Status, 2);
        // Only file problems carry the cannot-be-opened prefix with the path in curly quotes. The
        // vertex-limit case opens good.cge successfully.
        if (c.More.empty()) {
            EXPECT_NE(result.Err.find("--open: \xE2\x80\x9C" + In(c.File) + "\xE2\x80\x9D cannot be opened: "),
                      std::string::npos)
                << result.Err;
        }
        EXPECT_NE(result.Err.find(c.Problem), std::string::npos) << result.Err;
        // Exactly one newline: the refusal is a single line, however long the quoted value or the
        // file.
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << "one line: " << result.Err;
        // The length cap confirms that a 1 MiB scheme name is not echoed.
        EXPECT_LT(result.Err.size(), 600u) << result.Err.substr(0, 600);
        EXPECT_EQ(result.Out, "");
        EXPECT_TRUE(Contents(dir_) == before) << "a file was written or changed";
    }
}

// However large the sizes a picture declares, reading it takes little memory: measured in a child
// process of its own, so that nothing else this test did counts.
TEST_F(SavedExplorations, AHostilePictureTakesLittleMemoryBeforeItIsRefused)
{
    // A real picture from this build, so HugeChunkPicture finds its zTXt chunk.
    ASSERT_NO_FATAL_FAILURE(Run(Triangle + std::vector<std::string>{"--png", In("good.png")}));
    WriteFile(dir_ / "huge-chunk.png", HugeChunkPicture(ReadAll(dir_ / "good.png")));
    // Forking keeps the memory the test process has already used out of the measurement: ru_maxrss
    // is a peak for the whole process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child runs no gtest assertions. It reports only through its exit code and standard
        // error.
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const ExplorationReadResult read = LoadExplorationFile(In("huge-chunk.png"));
        getrusage(RUSAGE_SELF, &after);
        // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes of peak growth.
        const long grownMegabytes = (after.ru_maxrss - before.ru_maxrss) / 1024;
        std::fprintf(stderr, "%s\nmemory grew by %ld MB\n", read.Problem.c_str(), grownMegabytes);
        // Order of checks: accepted gives 3, growth of 100 MB or more gives 2, any refusal other
        // than cut short gives 4, otherwise 0. _exit ends the child without running the test
        // framework's exit handlers.
        _exit(read.Value ? 3 : grownMegabytes >= 100 ? 2 : read.Problem.find("cut short") == std::string::npos ? 4 : 0);
    }
    int status = 0;
    // Waits for this child alone and requires a normal exit, so a crash or kill fails here rather
    // than as a wrong code.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: memory grew by 100 MB or more; 3: accepted; 4: another reason";
}

// Under a small address space limit (ulimit -v) a run that runs out of memory says so and leaves
// nothing; it never ends on an uncaught exception. The limits span the ones where the program
// loads but cannot finish.
TEST_F(SavedExplorations, RunningOutOfMemoryEndsWithAMessageAndLeavesNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space for its shadow memory, so no address
    // space limit lets it start; the release tree runs this test.
    GTEST_SKIP() << "an address space limit and AddressSanitizer exclude each other";
#endif
    // The relative names sweep.mkv and saved.cge resolve in each run's own working folder.
    const std::vector<std::string> movie =
        Triangle + std::vector<std::string>{"--from", "0.30",    "--to",      "0.40",   "--step",
                                            "0.01",   "--movie", "sweep.mkv", "--save", "saved.cge"};
    // Twenty-one limits, 200 to 360 MB in steps of 8.
    for (long megabytes = 200; megabytes <= 360; megabytes += 8) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        // A fresh folder per limit, so that whatever a failed run leaves is seen as that run's.
        const fs::path folder = dir_ / std::to_string(megabytes);
        fs::create_directory(folder);
        ProcessSetup setup;
        setup.WorkingFolder = folder.string();
        // Converts megabytes to bytes: 200 << 20 is 209715200.
        setup.AddressSpaceLimit = megabytes << 20;
        const ProcessResult result = RunProcess(Tool, movie, setup);
        // Signal 0 means no signal ended the process at any limit.
        EXPECT_EQ(result.Signal, 0) << result.Err;
        // A run that finishes must leave both outputs. One that fails must leave the folder empty.
        if (result.Status == 0) {
            EXPECT_TRUE(fs::exists(folder / "sweep.mkv") && fs::exists(folder / "saved.cge"));
        } else {
            // 134 is 128 plus SIGABRT's number, the status that reports an abort such as an
            // uncaught exception's.
            EXPECT_NE(result.Status, 134) << result.Err;
            EXPECT_TRUE(fs::is_empty(folder)) << result.Err;
        }
    }
}

}  // namespace
