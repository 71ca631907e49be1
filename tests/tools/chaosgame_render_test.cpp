// chaosgame-render as a user runs it: a separate process, its exit status, its output and files.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

#include "chaos_model.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "paint_arithmetic.h"
#include "picture_midi.h"
#include "picture_sound.h"
#include "quiet_listener.h"
#include "random.h"
#include "render_options.h"
#include "row_export.h"
#include "run_process.h"
#include "scratch_folder.h"
#include "sound_font.h"
#include "sweep.h"
#include "vertex_presets.h"

namespace fs = std::filesystem;

namespace {

// Path of the chaosgame-render executable that every RunProcess call in these tests starts as a
// separate process.
const std::string Tool = CHAOSGAME_RENDER_PATH;

// Each test gets its own empty scratch folder, so a check that the folder is empty or holds one
// entry shows exactly what the tool wrote.
class RenderTool : public test_support::ScratchFolderTest {
protected:
    // The reference: the same steps on a model and generator of the test's own.
    std::unique_ptr<TChaosModel> model_ = std::make_unique<TChaosModel>();
    // The tests compare the tool's exact output with in-process work, so the reference generator
    // starts from RandomStateAtLoad, and every RunChaosGame call on it continues its sequence.
    std::uint64_t generator_ = RandomStateAtLoad;
    // Every file a test asks the tool to write is placed in the scratch folder through this
    // helper.
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
};

// Row 250 of one run over the triangle, played quickly into the named kind of file.
ProcessResult PlayRowOfTheTriangle(const std::string& outputOption, const std::string& path)
{
    // The same three vertices as the in-process references below, with a scan delay of 10 matching
    // the ScanDelay those references set.
    return RunProcess(Tool, {"--vertex", "0,0", "--vertex", "499,0", "--vertex", "250,499", "--row", "250", "--delay",
                             "10", outputOption, path});
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty string rather than an error, so a size check after it reports
    // the absence.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(RenderTool, BadArgumentsAreRefusedWithStatus2NamingTheArgumentAndWritingNothing)
{
    // 101 vertices, one more than the limit the tool accepts.
    std::vector<std::string> hundredAndOne;
    for (int i = 0; i < 101; ++i) {
        hundredAndOne.push_back("--vertex");
        hundredAndOne.push_back(std::to_string(i) + "," + std::to_string(i));
    }
    struct Case {
        std::vector<std::string> Arguments;
        std::string MessagePart;
    };
    // Each case pairs arguments with text the error must contain; besides unknown options and
    // malformed numbers they cover values with more decimals than an option takes (0.505, 0.0005),
    // pitch ranges that hold no note of the chosen scale, and options that need another option
    // beside them.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"--from", "2.01"}, "--from"},
        {{"--from", "0.505"}, "--from"},
        {{"--from", "abc"}, "--from"},
        {{"--from", "-0.5"}, "--from"},
        {{"--from", ""}, "--from"},
        {{"--to", "0"}, "--to"},
        {{"--to", "0.001"}, "--to"},
        {{"--step", "0.0005"}, "--step"},
        {{"--step", "0.501"}, "--step"},
        {{"--step", "1e-3"}, "--step"},
        {{"--vertex", "500,1"}, "--vertex"},
        {{"--vertex", "1"}, "--vertex"},
        {{"--vertex", "-1,3"}, "--vertex"},
        {{"--vertex", "1,2,3"}, "--vertex"},
        {{"--vertex", "1, 2"}, "--vertex"},
        {hundredAndOne, "at most 100"},
        {[&] {
             std::vector<std::string> arguments = {"--preset", "carpet"};
             // Skipping the first 8 vertices (16 strings) leaves 93, which with the carpet
             // preset's 8 make 101.
             arguments.insert(arguments.end(), hundredAndOne.begin() + 2 * 8, hundredAndOne.end());
             return arguments;
         }(),
         "the preset carpet has 8 vertices, and 93 more make more than 100"},
        {{"--runs", "1001"}, "--runs"},
        {{"--runs", "many"}, "--runs"},
        {{"--color-multiplier", "1001"}, "--color-multiplier"},
        {{"--color-multiplier", "0"}, "--color-multiplier"},
        {{"--scheme", "blue to red"}, "--scheme"},
        {{"--scheme", "Blue to Red "}, "--scheme"},
        {{"--scheme", "by vertex"}, "--scheme"},
        {{"--row", "500", "--midi", "x.mid"}, "--row"},
        {{"--row", "-1", "--midi", "x.mid"}, "--row"},
        {{"--row", "5"}, "--row"},
        {{"--midi", "x.mid"}, "--row"},
        {{"--row", "5", "--midi", "x.mid", "--delay", "9"}, "--delay"},
        {{"--row", "5", "--midi", "x.mid", "--delay", "501"}, "--delay"},
        {{"--row", "5", "--midi", "x.mid", "--instrument", "128"}, "--instrument"},
        {{"--instrument", "3"}, "--row Y or --save FILE"},
        {{"--row", "5", "--midi", "x.mid", "--low", "-1"}, "--low"},
        {{"--row", "5", "--midi", "x.mid", "--low", "127"}, "--low"},
        {{"--row", "5", "--midi", "x.mid", "--high", "128"}, "--high"},
        {{"--row", "5", "--midi", "x.mid", "--high", "0"}, "--high"},
        {{"--row", "5", "--midi", "x.mid", "--low", "60", "--high", "60"}, "--low 60 and --high 60"},
        {{"--row", "5", "--midi", "x.mid", "--high", "30"}, "--high 30: the lowest note 35"},
        {{"--row", "5", "--midi", "x.mid", "--low", "90"}, "--low 90: the lowest note 90 must be below"},
        {{"--row", "5", "--midi", "x.mid", "--scale", "Major"}, "--scale: 'Major' is not a scale"},
        {{"--row", "5", "--midi", "x.mid", "--scale", "dorian"}, "--scale: 'dorian'"},
        {{"--row", "5", "--midi", "x.mid", "--key", "H"}, "--key: 'H' is not a key"},
        {{"--row", "5", "--midi", "x.mid", "--key", "Cb"}, "--key: 'Cb'"},
        {{"--scale", "blues"}, "--row Y or --save FILE"},
        {{"--row", "5", "--midi", "x.mid", "--low", "61", "--high", "62", "--scale", "minor-pentatonic"},
         "chaosgame-render: --low, --high, --scale: the pitch range 61 to 62 holds no note of the minor pentatonic "
         "scale in C, so a row would sound notes off the scale\n"},
        {{"--save", "x.cge", "--low", "61", "--high", "62", "--scale", "major-pentatonic", "--key", "Eb"},
         "--low, --high, --scale, --key: the pitch range 61 to 62 holds no note of the major pentatonic scale in D#"},
        {{"--sustain", "--no-sustain"}, "contradict"},
        {{"--open", ""}, "--open: the file name is empty"},
        {{"--png", "/nonexistent-folder/picture.png"}, "/nonexistent-folder/picture.png"},
        {{"--grid", "/"}, "folder"},
        {{"--soundfont", "x.sf2"}, "--soundfont needs --wav"},
        // An unknown name is answered with the list of known ones.
        {{"--preset", "Pentagon"}, "--preset: 'Pentagon' is not a vertex preset"},
        {{"--preset", "nonagon-centre"}, "hexagon-centre (Hexagon with centre (0.67))"},
        {{"--preset", ""}, "carpet (Square with edge midpoints (0.67))"},
        {{"--rule", "not-twice"}, "--rule: 'not-twice' is not a vertex rule"},
        {{"--rule", "Any"}, "not-neighbour-after-repeat (Not a neighbour after a repeat)"},
        {{"--row", "5", "--midi", "x.mid", "--soundfont", "x.sf2"}, "--soundfont needs --wav"},
        {{"--row", "5", "--midi", "x.mid", "--repeats", "Hold"},
         "--repeats takes designed, hold or strike, not 'Hold'"},
        {{"--repeats", "strike"}, "--repeats need --picture-midi FILE, --row Y or --save FILE"},
        {{"--picture-midi", "x.mid", "--bands", "0"}, "--bands takes a whole number from 1 to 15, not '0'"},
        {{"--picture-midi", "x.mid", "--bands", "16"}, "--bands takes a whole number from 1 to 15, not '16'"},
        {{"--bands", "4"}, "--bands needs --picture-midi FILE"},
        {{"--picture-midi", "/"}, "--picture-midi: "},
        {{"--picture-wav", "x.wav", "--seconds", "0"}, "--seconds takes a whole number from 1 to 600, not '0'"},
        {{"--picture-wav", "x.wav", "--seconds", "601"}, "--seconds takes a whole number from 1 to 600"},
        {{"--seconds", "5"}, "--seconds needs --picture-wav FILE"},
        {{"--picture-wav", "x.wav", "--picture-midi", "x.wav"}, "--picture-midi and --picture-wav both name x.wav"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.Arguments)
            joined += a + " ";
        SCOPED_TRACE(joined);
        auto arguments = c.Arguments;
        // Naming an output file shows that a refused run writes nothing, since the folder must
        // still be empty afterwards.
        arguments.insert(arguments.end(), {"--png", In("out.png")});
        // A case that itself tests --png runs as given, without a second --png.
        if (c.Arguments.front() == "--png")
            arguments = c.Arguments;
        ProcessResult result = RunProcess(Tool, arguments);
        // Status 2 marks a refused command line, with the reason on standard error and nothing on
        // standard output.
        EXPECT_EQ(result.Status, 2);
        EXPECT_NE(result.Err.find(c.MessagePart), std::string::npos) << result.Err;
        EXPECT_TRUE(result.Out.empty()) << result.Out;
        EXPECT_TRUE(fs::is_empty(dir_)) << "a file was written";
    }
}

TEST_F(RenderTool, VertexColoursThatAreNotOneToAHundredHexColoursAreRefusedInOneLineBeforeAnyWork)
{
    // One red colour plus 100 green ones make 101, one over the limit.
    std::string hundredAndOne = "FF0000";
    for (int i = 1; i < 101; ++i)
        hundredAndOne += ",00ff00";
    struct Case {
        std::string Colors;
        std::string Reason;
    };
    // Empty items count as colours, so a trailing comma fails on colour 2; each colour must be
    // exactly six hex digits, with no sign, hash or space.
    const std::vector<Case> cases = {
        {"", "no colour given"},
        {"GG0000", "colour 1 is 'GG0000'"},
        {"FF0000,0000F", "colour 2 is '0000F'"},
        {"FF0000,,0000FF", "colour 2 is ''"},
        {"FF0000,", "colour 2 is ''"},
        {"#FF0000", "colour 1 is '#FF0000'"},
        {"FF00001", "colour 1 is 'FF00001'"},
        {"+F0000", "colour 1 is '+F0000'"},
        {" FF000", "colour 1 is ' FF000'"},
        {hundredAndOne, "more than 100 colours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Colors);
        ProcessSetup setup;
        setup.ErrorsOnTerminal = true;
        const ProcessResult result = RunProcess(Tool,
                                                {"--preset", "triangle", "--from", "0.01", "--to", "2.00", "--scheme",
                                                 "By Vertex", "--vertex-colors", c.Colors, "--png", In("out.png")},
                                                setup);
        EXPECT_EQ(result.Status, 2);
        const std::string line = "chaosgame-render: --vertex-colors: " + c.Reason;
        // The message must start with the option and its reason and fit on exactly one line.
        EXPECT_EQ(result.Err.substr(0, line.size()), line) << result.Err;
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << "one line: " << result.Err;
        EXPECT_TRUE(result.Out.empty()) << result.Out;
        EXPECT_TRUE(fs::is_empty(dir_)) << "a file was written";
    }
}

TEST_F(RenderTool, ColourSumsAreEachCellsCreditsTimesItsVerticesColoursInTheGridsOrder)
{
    // Two vertices, red and blue, away from the diagonal so that x-major and y-major differ: every
    // hit is credited, so each cell's red / 255 + blue / 255 is its count, and green is 0.
    ProcessResult two = RunProcess(Tool, {"--vertex", "0,100", "--vertex", "499,300", "--from", "0.30", "--to", "0.60",
                                          "--step", "0.1", "--vertex-colors", "FF0000,0000FF", "--grid", In("two.grid"),
                                          "--color-sums", In("two.sums")});
    ASSERT_EQ(two.Status, 0) << two.Err;
    // One vertex with a colour whose channels differ: every sum is the count times the channel.
    ProcessResult one =
        RunProcess(Tool, {"--vertex", "400,100", "--from", "0.10", "--to", "0.90", "--step", "0.1", "--vertex-colors",
                          "0A1B2C", "--grid", In("one.grid"), "--color-sums", In("one.sums")});
    ASSERT_EQ(one.Status, 0) << one.Err;

    struct Sums {
        std::vector<std::int32_t> Grid;
        std::vector<std::uint64_t> Values;  // R, G, B for each cell
    };
    // Reads a run's hit grid and colour sums side by side, cell for cell.
    const auto read = [&](const std::string& name) {
        const std::string grid = ReadAll(In(name + ".grid"));
        const std::string sums = ReadAll(In(name + ".sums"));
        // The loop below reads three 8-byte sums per cell, so a file of any other size is already
        // a failure.
        EXPECT_EQ(sums.size(), 6000000u);
        Sums read{std::vector<std::int32_t>(CellCount), std::vector<std::uint64_t>(3 * std::size_t(CellCount))};
        // On a wrong size the zeroed result is returned without copying, so the per-cell checks
        // fail instead of reading past the end of the file's bytes.
        if (grid.size() != std::size_t(CellCount) * 4 || sums.size() != 6000000u)
            return read;
        std::memcpy(read.Grid.data(), grid.data(), grid.size());  // little-endian host
        for (std::size_t i = 0; i < read.Values.size(); ++i)
            for (int b = 7; b >= 0; --b)
                read.Values[i] = read.Values[i] << 8 | static_cast<unsigned char>(sums[i * 8 + std::size_t(b)]);
        return read;
    };

    const Sums oneVertex = read("one");
    std::int64_t hitCells = 0;
    for (std::size_t cell = 0; cell < std::size_t(CellCount); ++cell) {
        const std::uint64_t count = std::uint64_t(oneVertex.Grid[cell]);
        hitCells += count > 0;
        // A cell hit 3 times must hold 3 × 0x0A = 30 red, 3 × 0x1B = 81 green and 3 × 0x2C = 132
        // blue.
        ASSERT_EQ(oneVertex.Values[3 * cell], count * 0x0A) << cell;
        ASSERT_EQ(oneVertex.Values[3 * cell + 1], count * 0x1B) << cell;
        ASSERT_EQ(oneVertex.Values[3 * cell + 2], count * 0x2C) << cell;
    }
    // Requiring some hit cells keeps the per-cell checks from passing on an all-zero grid.
    EXPECT_GT(hitCells, 20);

    const Sums twoVertices = read("two");
    std::uint64_t red = 0, blue = 0;
    for (std::size_t cell = 0; cell < std::size_t(CellCount); ++cell) {
        const std::uint64_t r = twoVertices.Values[3 * cell], g = twoVertices.Values[3 * cell + 1],
                            b = twoVertices.Values[3 * cell + 2];
        // Each hit adds 255 to red or to blue and nothing to green, so red and blue are multiples
        // of 255 and green is 0.
        ASSERT_EQ(r % 255 + g + b % 255, 0u) << cell;
        // The number of 255s across both channels is the cell's hit count: 2 red hits and 3 blue
        // ones give 510 and 765, and 2 + 3 = 5.
        ASSERT_EQ(r / 255 + b / 255, std::uint64_t(twoVertices.Grid[cell])) << cell;
        red += r / 255;
        blue += b / 255;
    }
    // Both totals must be large, showing each vertex was credited with its own hits.
    EXPECT_GT(red, 1000u);
    EXPECT_GT(blue, 1000u);
}

TEST_F(RenderTool, ByVertexPaintsEachCornerOfTheTriangleInItsVertexsColourAlone)
{
    ProcessResult result = RunProcess(Tool, {"--preset", "triangle", "--scheme", "By Vertex", "--vertex-colors",
                                             "FF0000,00FF00,0000FF", "--png", In("p.png"), "--save", In("p.cge")});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // The saved exploration records the scheme that was chosen.
    EXPECT_NE(ReadAll(In("p.cge")).find("\"scheme\": \"By Vertex\""), std::string::npos);

    QImage png(QString::fromStdString(In("p.png")));
    ASSERT_EQ(png.width(), PictureSize);
    ASSERT_EQ(png.height(), PictureSize);
    const VertexPreset& triangle = *FindVertexPreset("triangle");
    ASSERT_EQ(triangle.Vertices.size(), 3u);
    const auto [x0, y0] = std::pair{triangle.Vertices[0].X, triangle.Vertices[0].Y};
    const auto [x1, y1] = std::pair{triangle.Vertices[1].X, triangle.Vertices[1].Y};
    // Length of one side of the triangle, measured between its first two vertices.
    const double side = std::hypot(x1 - x0, y1 - y0);
    for (std::size_t v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        // Within a fifth of the side of a corner lies only the corner's own half-size copy.
        const double cx = triangle.Vertices[v].X, cy = triangle.Vertices[v].Y;
        int lit = 0, brightest = 0;
        for (int y = 1; y < PictureSize - 1; ++y) {
            for (int x = 1; x < PictureSize - 1; ++x) {
                // Only pixels within a fifth of the side from corner v are checked.
                if (std::hypot(x - cx, y - cy) > side / 5)
                    continue;
                const QRgb p = png.pixel(x, y);
                const std::array<int, 3> channels = {qRed(p), qGreen(p), qBlue(p)};
                // Black pixels are unlit and say nothing about colour.
                if (channels == std::array<int, 3>{0, 0, 0})
                    continue;
                ++lit;
                // The colours are given red, green, blue in vertex order, so vertex v's colour
                // lives in channel v alone.
                brightest = std::max(brightest, channels[v]);
                for (std::size_t other = 0; other < 3; ++other) {
                    if (other != v) {
                        ASSERT_EQ(channels[other], 0) << x << ", " << y;
                    }
                }
            }
        }
        EXPECT_GT(lit, 500);
        EXPECT_GT(brightest, 200) << "the cells with the most hits show the colour nearly in full";
    }
}

TEST_F(RenderTool, HelpNamesEveryOptionAndSucceeds)
{
    ProcessResult result = RunProcess(Tool, {"--help"});
    EXPECT_EQ(result.Status, 0);
    for (const char* option : {"--vertex",
                               "--from",
                               "--to",
                               "--step",
                               "--runs",
                               "--scheme",
                               "--color-multiplier",
                               "--png",
                               "--grid",
                               "--row",
                               "--delay",
                               "--instrument",
                               "--sustain",
                               "--low",
                               "--high",
                               "--scale",
                               "--key",
                               "--midi",
                               "--wav",
                               "--soundfont",
                               "--open",
                               "--save",
                               "--no-sustain",
                               "--preset",
                               "--rule",
                               "--movie",
                               "--movie-mode",
                               "--fps",
                               "--soundtrack",
                               "--repeats",
                               "--vertex-colors",
                               "--color-sums",
                               "--preview",
                               "--preview-png",
                               "--trace",
                               "--picture-midi",
                               "--bands",
                               "--picture-wav",
                               "--seconds"}) {
        EXPECT_NE(result.Out.find(option), std::string::npos) << option;
    }
    // The scheme names are listed, and the check below looks for one that contains a comma in
    // quotes.
    EXPECT_NE(result.Out.find("Log White to Black"), std::string::npos);
    EXPECT_NE(result.Out.find("\"By Vertex, Linear\""), std::string::npos);
    // Presets and rules appear as "key (caption)", the same form the refusal messages use, such as
    // "carpet (Square with edge midpoints (0.67))".
    for (const VertexPreset& preset : VertexPresets())
        EXPECT_NE(result.Out.find(preset.Key + " (" + preset.Caption + ")"), std::string::npos) << preset.Key;
    for (const VertexRuleInfo& rule : VertexRules)
        EXPECT_NE(result.Out.find(std::string(rule.Key) + " (" + std::string(rule.Caption) + ")"), std::string::npos)
            << rule.Key;
}

TEST_F(RenderTool, PictureGridAndFiguresEqualTheEngineAndPainterInProcess)
{
    ProcessResult result = RunProcess(
        Tool, {"--vertex", "0,0",       "--vertex", "499,0",    "--vertex", "250,499", "--from",   "0.45",
               "--to",     "0.55",      "--step",   "0.05",     "--runs",   "2",       "--scheme", "Log Black to White",
               "--png",    In("p.png"), "--grid",   In("g.bin")});
    ASSERT_EQ(result.Status, 0) << result.Err;

    test_support::QuietListener listener;
    // The same vertices as the command line, placed in the same order.
    for (auto [x, y] : {std::pair{0, 0}, {499, 0}, {250, 499}})
        PlaceVertex(*model_, x, y);
    // Distances are held in hundredths and the step in thousandths, as the SliderText cases read
    // them with 2 and 3 decimals: "0.45" is 45 and "0.05" is 50.
    model_->DistanceFrom = 45 / 100.0;
    model_->DistanceTo = 55 / 100.0;
    model_->DistanceStep = 50 / 1000.0;
    // Two calls stand for --runs 2; the second continues both the grid and the generator from the
    // first.
    RunChaosGame(*model_, generator_, listener);
    RunChaosGame(*model_, generator_, listener);
    ImageSink expected;
    PaintGrid(*model_, "Log Black to White", expected);

    char line[128];
    // The tool prints one JSON line with the largest cell count and the iteration total; MaxHits
    // is printed with no decimals.
    std::snprintf(line, sizeof line, "{\"maxHits\":%.0f,\"iterationCount\":%lld}\n", model_->MaxHits,
                  static_cast<long long>(model_->IterationCount));
    EXPECT_EQ(result.Out, line);
    // One pass counts 100000 iterations, as the default run shows, so passes at 0.45, 0.50 and
    // 0.55 over two runs make 6 × 100000.
    EXPECT_EQ(model_->IterationCount, 600000);  // three passes, two runs

    std::string grid = ReadAll(In("g.bin"));
    ASSERT_EQ(grid.size(), std::size_t(CellCount) * 4);
    // The grid file holds the raw 4-byte hit counts in HitGrid's own order.
    EXPECT_EQ(0, std::memcmp(grid.data(), model_->HitGrid.data(), grid.size()));  // little-endian host

    QImage png(QString::fromStdString(In("p.png")));
    ASSERT_EQ(png.width(), PictureSize);
    ASSERT_EQ(png.height(), PictureSize);
    // Differing pixels are counted instead of asserted one by one, so a failure reports how many
    // differ.
    int differing = 0;
    for (int y = 0; y < PictureSize; ++y) {
        for (int x = 0; x < PictureSize; ++x) {
            QRgb p = png.pixel(x, y);
            TColor c = expected.Pixel(x, y);
            if (qRed(p) != RedOf(c) || qGreen(p) != GreenOf(c) || qBlue(p) != BlueOf(c))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(RenderTool, PresetAndRuleApplyAfterTheOpenedExplorationAndBeforeTheVertices)
{
    // A triangle exploration saved first, for the second run to open.
    ProcessResult first =
        RunProcess(Tool, {"--vertex", "0,0", "--vertex", "499,0", "--vertex", "250,499", "--save", In("triangle.cge")});
    ASSERT_EQ(first.Status, 0) << first.Err;
    // The options come in another order than the one in which the reference applies them, so a
    // pass shows the tool does not follow argument order.
    ProcessResult result =
        RunProcess(Tool, {"--open", In("triangle.cge"), "--preset", "pentagon", "--rule", "not-neighbour", "--vertex",
                          "250,250", "--to", "0.64", "--step", "0.01", "--grid", In("g.bin"), "--save", In("p.cge")});
    ASSERT_EQ(result.Status, 0) << result.Err;

    // In process: the triangle's run, then the preset resets everything but the generator, the rule,
    // one more vertex, --to over the preset's distance; the step stays as given.
    test_support::QuietListener listener;
    for (auto [x, y] : {std::pair{0, 0}, {499, 0}, {250, 499}})
        PlaceVertex(*model_, x, y);
    RunChaosGame(*model_, generator_, listener);
    ApplyVertexPreset(*model_, *FindVertexPreset("pentagon"));
    model_->Rule = VertexRule::NotNeighbour;
    PlaceVertex(*model_, 250, 250);
    model_->DistanceTo = 64 / 100.0;
    model_->DistanceStep = 10 / 1000.0;
    // The preset's starting distance stays, so the run covers 0.62, 0.63 and 0.64.
    EXPECT_EQ(model_->DistanceFrom, 0.62);
    RunChaosGame(*model_, generator_, listener);

    char line[128];
    std::snprintf(line, sizeof line, "{\"maxHits\":%.0f,\"iterationCount\":%lld}\n", model_->MaxHits,
                  static_cast<long long>(model_->IterationCount));
    EXPECT_EQ(result.Out, line);
    // Those three distances at 100000 iterations each; the triangle's earlier run does not add to
    // the total.
    EXPECT_EQ(model_->IterationCount, 300000);
    std::string grid = ReadAll(In("g.bin"));
    ASSERT_EQ(grid.size(), std::size_t(CellCount) * 4);
    EXPECT_EQ(0, std::memcmp(grid.data(), model_->HitGrid.data(), grid.size()));  // little-endian host

    const std::string saved = ReadAll(In("p.cge"));
    EXPECT_NE(saved.find("\"rule\": \"not-neighbour\""), std::string::npos);
    // The preset's vertices plus the one at 250,250 make 6.
    EXPECT_NE(saved.find("\"vertexCount\": 6"), std::string::npos);
}

TEST_F(RenderTool, DefaultsRunTheSingleMultiplierOneHalf)
{
    ProcessResult result = RunProcess(Tool, {});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // No vertex: every counted point heads for (0, 0).
    EXPECT_EQ(result.Out, "{\"maxHits\":89994,\"iterationCount\":100000}\n");
    // With no output option nothing is written.
    EXPECT_TRUE(fs::is_empty(dir_));
}

// The keys of the note-ons of a format-0 file as chaosgame-render writes it: one track, no running
// status, only the tempo and end-of-track meta events.
std::vector<int> NoteOnKeys(const std::string& midi)
{
    std::vector<int> keys;
    std::size_t at = 22;  // header (14) and track header (8)
    while (at < midi.size()) {
        // Skips the variable-length delta time: each byte with the top bit set is followed by
        // another, and the loop stops just past the first byte without it.
        while (std::uint8_t(midi[at++]) & 0x80) {  // delta time
        }
        const std::uint8_t status = std::uint8_t(midi[at]);
        if (status == 0xFF) {
            // A meta event is FF, its type, one length byte and that many data bytes; the tempo
            // and end-of-track events both fit in a single length byte.
            at += 3 + std::uint8_t(midi[at + 2]);
            continue;
        }
        if ((status & 0xF0) == 0x90)
            keys.push_back(std::uint8_t(midi[at + 1]));
        // A program change carries one data byte and the other events here two, so note-on 90 3C
        // 64 moves on by 3.
        at += (status & 0xF0) == 0xC0 ? 2 : 3;
    }
    return keys;
}

TEST_F(RenderTool, APlaybackOnAnotherRangeAndScaleSoundsItsNotes)
{
    ProcessResult mapped =
        RunProcess(Tool, {"--vertex", "0,0",     "--vertex", "499,0", "--vertex", "250,499",       "--row",
                          "250",      "--delay", "10",       "--low", "48",       "--high",        "72",
                          "--scale",  "blues",   "--key",    "d",     "--midi",   In("mapped.mid")});
    ASSERT_EQ(mapped.Status, 0) << mapped.Err;
    // The same row with no range, scale or key, for the default mapping checked alongside.
    ASSERT_EQ(PlayRowOfTheTriangle("--midi", In("default.mid")).Status, 0);

    // The row in process, and its notes: ln-scaled from 48 to 72, then down to D blues (D F G G#
    // A C) but not below 48, which is C; a note-on at every change of note.
    test_support::QuietListener listener;
    for (auto [x, y] : {std::pair{0, 0}, {499, 0}, {250, 499}})
        PlaceVertex(*model_, x, y);
    RunChaosGame(*model_, generator_, listener);
    // Steps down to the nearest pitch class of D blues: 64 is E (4), 63 is 3, and 62 is D (2), so
    // 64 becomes 62.
    const auto onDBlues = [](int note) {
        const std::array<int, 6> pitchClasses = {2, 5, 7, 8, 9, 0};
        while (std::find(pitchClasses.begin(), pitchClasses.end(), note % 12) == pitchClasses.end())
            --note;
        return note;
    };
    std::vector<int> expected, defaults;
    int last = 0, lastDefault = 0;
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        // Row 250 of the hit grid; empty cells sound no note and leave the last note unchanged.
        const std::int32_t hits = model_->Cell(x, 250);
        if (hits == 0)
            continue;
        const std::int32_t a = ScaledLog(double(hits)), b = ScaledLog(model_->MaxHits);
        // Scales the ratio of the two ScaledLog values onto the 24 semitones from 48 up; a equal
        // to b gives 72, which is a C and stays on the scale.
        const int note = onDBlues(std::clamp(a * 24 / b + 48, 48, 72));
        // last starts at 0, below every possible note, so the first sounding cell always makes a
        // note-on.
        if (note != last)
            expected.push_back(note);
        last = note;
        // The default range is 35 to 82, the lowest note 35 that the range errors name.
        const int defaultNote = std::clamp(a * 47 / b + 35, 35, 82);
        if (defaultNote != lastDefault)
            defaults.push_back(defaultNote);
        lastDefault = defaultNote;
    }
    // Enough notes that matching both lists tests the mapping and not only an empty row.
    ASSERT_GT(expected.size(), 3u);
    EXPECT_EQ(NoteOnKeys(ReadAll(In("mapped.mid"))), expected);
    EXPECT_EQ(NoteOnKeys(ReadAll(In("default.mid"))), defaults);
}

TEST_F(RenderTool, PlaybackIsWrittenAsAStandardMidiFile)
{
    ProcessResult result = PlayRowOfTheTriangle("--midi", In("row.mid"));
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::string midi = ReadAll(In("row.mid"));
    ASSERT_GE(midi.size(), 22u);
    EXPECT_EQ(midi.substr(0, 4), "MThd");
    // The format is the 2-byte word at offsets 8 and 9 of the header, so its low byte is 0 for
    // format 0.
    EXPECT_EQ(midi[9], 0) << "format 0";
    // The track chunk follows the 14-byte header directly.
    EXPECT_EQ(midi.substr(14, 4), "MTrk");
    // A single entry in the folder shows no temporary file was left beside the output.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary file left beside the output";
}

TEST_F(RenderTool, RepeatedNotesArePlayedAsChosen)
{
    test_support::QuietListener listener;
    for (auto [x, y] : {std::pair{0, 0}, {499, 0}, {250, 499}})
        PlaceVertex(*model_, x, y);
    RunChaosGame(*model_, generator_, listener);
    ASSERT_EQ(PlayRowOfTheTriangle("--midi", In("default.mid")).Status, 0);
    std::vector<std::string> files;
    for (const RepeatedNotesName& mode : RepeatedNotesNames) {
        SCOPED_TRACE(mode.Name);
        const std::string path = In(std::string(mode.Name) + ".mid");
        ProcessResult result =
            RunProcess(Tool, {"--vertex", "0,0", "--vertex", "499,0", "--vertex", "250,499", "--row", "250", "--delay",
                              "10", "--repeats", std::string(mode.Name), "--midi", path});
        ASSERT_EQ(result.Status, 0) << result.Err;
        // The in-process reference uses the same scan delay and repeat mode as the command line.
        SoundSettings settings;
        settings.ScanDelay = 10;
        settings.Repeats = mode.Value;
        std::string expected, error;
        ASSERT_TRUE(RowAsStandardMidiFile(*model_, 250, settings, expected, error)) << error;
        files.push_back(ReadAll(path));
        EXPECT_EQ(files.back(), expected);
    }
    // The first mode in RepeatedNotesNames must be the one used when --repeats is absent.
    EXPECT_EQ(files[0], ReadAll(In("default.mid")));
    // Row 250 of the triangle has repeated notes, so each mode makes a file of its own.
    EXPECT_NE(files[0], files[1]);
    EXPECT_NE(files[1], files[2]);
}

TEST_F(RenderTool, ThePictureIsWrittenAsBandsOfMidiAndAsSoundAsInProcess)
{
    test_support::QuietListener listener;
    for (auto [x, y] : {std::pair{0, 0}, {499, 0}, {250, 499}})
        PlaceVertex(*model_, x, y);
    RunChaosGame(*model_, generator_, listener);
    const std::vector<std::string> triangle = {"--vertex", "0,0", "--vertex", "499,0", "--vertex", "250,499"};
    const auto run = [&](std::vector<std::string> more) {
        more.insert(more.begin(), triangle.begin(), triangle.end());
        return RunProcess(Tool, more);
    };
    ProcessResult result = run({"--picture-midi", In("default.mid"), "--picture-wav", In("default.wav")});
    ASSERT_EQ(result.Status, 0) << result.Err;
    ASSERT_EQ(run({"--picture-midi", In("three.mid"), "--bands", "3", "--repeats", "hold", "--delay", "10",
                   "--picture-wav", In("two.wav"), "--seconds", "2"})
                  .Status,
              0);

    SoundSettings settings;
    std::string expected, error;
    // A picture file made with no --bands must match 8 bands in process, and a WAV made with no
    // --seconds must match 20 seconds below.
    ASSERT_TRUE(PictureAsStandardMidiFile(*model_, 8, settings, expected, error)) << error;
    EXPECT_EQ(ReadAll(In("default.mid")), expected);
    settings.Repeats = RepeatedNotes::Hold;
    settings.ScanDelay = 10;
    ASSERT_TRUE(PictureAsStandardMidiFile(*model_, 3, settings, expected, error)) << error;
    EXPECT_EQ(ReadAll(In("three.mid")), expected);
    // The track count is the 2-byte word at offsets 10 and 11 of the header, so its low byte is 3.
    EXPECT_EQ(expected[11], 3) << "three tracks";

    for (const auto& [seconds, name] : {std::pair{20, "default.wav"}, {2, "two.wav"}}) {
        SCOPED_TRACE(name);
        // The reference WAV is written to a file of its own and compared byte for byte.
        ASSERT_TRUE(WritePictureWav(*model_, seconds, In("expected.wav"), error)) << error;
        const std::string wav = ReadAll(In(name));
        // A 44-byte header, then 44100 frames a second of 4 bytes each (two 16-bit channels): 2
        // seconds give 44 + 352800 = 352844 bytes.
        EXPECT_EQ(wav.size(), 44u + std::size_t(seconds) * 44100 * 4);
        EXPECT_TRUE(wav == ReadAll(In("expected.wav")));
    }
}

}  // namespace

namespace {

TEST(SliderText, IsReadExactlyAsTheSliderPositionItNames)
{
    struct Case {
        const char* Text;
        int Decimals;
        std::optional<std::int64_t> Units;
    };
    const std::vector<Case> cases = {
        {"0.29", 2, 29},  // never 28, as 0.29 * 100 in doubles would truncate to
        {"0.5", 2, 50},  {"0.500", 2, 50}, {"2", 2, 200},         {"2.", 2, 200},   {".5", 2, 50},
        {"0.001", 3, 1}, {"0.0010", 3, 1}, {"0.125", 3, 125},     {"0.505", 2, {}}, {"0.0005", 3, {}},
        {"", 2, {}},     {".", 2, {}},     {"-0.5", 2, {}},       {"+0.5", 2, {}},  {"0.5 ", 2, {}},
        {"1e-3", 3, {}}, {"0x10", 2, {}},  {"1234567890", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // The text is read as a whole number of units at the given decimals, with no rounding; too
        // many decimals, a sign, a space, an exponent or a hex prefix all give no value, as does
        // "1234567890" at 2 decimals.
        EXPECT_EQ(ParseFixedPoint(c.Text, c.Decimals), c.Units);
    }
}

TEST_F(RenderTool, PlaybackIsRenderedToAStereoWavThroughTheBuiltInSynthesizer)
{
    // Fails the test at once, naming the missing SoundFont, instead of skipping it.
    REQUIRE_SOUNDFONT();
    ProcessResult result = PlayRowOfTheTriangle("--wav", In("row.wav"));
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::string wav = ReadAll(In("row.wav"));
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    auto little16 = [&](std::size_t at) {
        return unsigned(std::uint8_t(wav[at])) | unsigned(std::uint8_t(wav[at + 1])) << 8;
    };
    auto little32 = [&](std::size_t at) { return little16(at) | little16(at + 2) << 16; };
    // In the 44-byte WAV header the channel count sits at offset 22 and the sample rate at 24.
    EXPECT_EQ(little16(22), 2u) << "channels";
    EXPECT_EQ(little32(24), 44100u) << "sample rate";
    // A single entry shows the WAV is the only file left, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "only the WAV is left";
}

}  // namespace
