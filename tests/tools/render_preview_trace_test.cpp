// chaosgame-render's --preview and --trace: the window's preview as a PNG, and the walk printed move
// by move, both from the state after the runs, which they leave as it is.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "chaos_model.h"
#include "exploration_file.h"
#include "image_sink.h"
#include "picture_painter.h"
#include "quiet_listener.h"
#include "run_process.h"
#include "scratch_folder.h"
#include "slider_scales.h"
#include "sweep.h"
#include "vertex_rules.h"

namespace fs = std::filesystem;

namespace {

// The renderer under test, named by a path the build passes in as a macro.
const std::string Tool = CHAOSGAME_RENDER_PATH;

class RenderPreviewTrace : public test_support::ScratchFolderTest {
protected:
    // Every path a test hands the tool goes through here, so all the tool's files land in dir_,
    // which the refusal test expects to stay empty.
    std::string In(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the tool, which must succeed.
    ProcessResult Run(const std::vector<std::string>& arguments)
    {
        ProcessResult result = RunProcess(Tool, arguments);
        // EXPECT rather than ASSERT, so the caller still gets the output to compare; on failure
        // the tool's standard error is printed.
        EXPECT_EQ(result.Status, 0) << result.Err;
        return result;
    }

    // Yields null after recording the failure, which is why callers ASSERT_TRUE the pointer before
    // using it.
    std::unique_ptr<Exploration> Load(const std::string& name)
    {
        ExplorationReadResult read = LoadExplorationFile(In(name));
        EXPECT_TRUE(read.Value) << read.Problem;
        return std::move(read.Value);
    }
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A line ending in "hit": null leaves Hit false and HitX and HitY at -1.
struct TracedStep {
    long long Iteration = 0;
    int Vertex = 0;
    double X = 0.0;
    double Y = 0.0;
    bool Hit = false;
    int HitX = -1;
    int HitY = -1;
};

// Every line of a trace, read as any reader of the format would; fails the test on a malformed one.
std::vector<TracedStep> ReadTrace(const std::string& text)
{
    std::vector<TracedStep> steps;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        TracedStep step;
        int used = 0;
        // %n stores how far the fixed part reached without counting toward the return value, so a
        // whole match gives 4; for the first worked line it stops just before "\"hit\": [374,
        // 125]}".
        const int read = std::sscanf(line.c_str(), "{\"iteration\": %lld, \"vertex\": %d, \"x\": %lf, \"y\": %lf, %n",
                                     &step.Iteration, &step.Vertex, &step.X, &step.Y, &used);
        EXPECT_EQ(read, 4) << line;
        // If the scan failed early, used stays 0 and the whole line is taken as the hit part, so
        // the null check below fails as well.
        const std::string hit = line.substr(std::size_t(used));
        int end = 0;
        // The trailing %n is set only when the closing brace matched, and comparing it to the size
        // refuses anything after that brace.
        if (std::sscanf(hit.c_str(), "\"hit\": [%d, %d]}%n", &step.HitX, &step.HitY, &end) == 2 &&
            std::size_t(end) == hit.size())
            step.Hit = true;
        else
            EXPECT_EQ(hit, "\"hit\": null}") << line;
        steps.push_back(step);
    }
    return steps;
}

// Compares doubles by their bits, so a printed coordinate must read back exactly and no difference
// hides behind ==, for instance between 0.0 and -0.0; memcpy is the defined way to do this.
std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Each case must end with status 2, a message containing its fragment, nothing on standard output,
// and still no file in dir_; 0.505 lies inside the allowed range, so its refusal comes from its
// third decimal.
TEST_F(RenderPreviewTrace, BadValuesAreRefusedWithStatus2BeforeAnyWork)
{
    struct Case {
        std::vector<std::string> Arguments;
        std::string MessagePart;
    };
    const std::vector<Case> cases = {
        {{"--preview", "0", "--preview-png", In("p.png")}, "--preview takes 0.01 to 2.00"},
        {{"--preview", "2.01", "--preview-png", In("p.png")}, "--preview"},
        {{"--preview", "0.505", "--preview-png", In("p.png")}, "--preview"},
        {{"--preview", "half", "--preview-png", In("p.png")}, "--preview"},
        {{"--preview", "0.5", "--save", In("s.cge")}, "--preview M and --preview-png FILE go together"},
        {{"--preview-png", In("p.png"), "--save", In("s.cge")}, "go together"},
        {{"--preview", "0.5", "--preview-png", "/nonexistent-folder/p.png"}, "--preview-png"},
        {{"--preview", "0.5", "--preview-png", In("s.cge"), "--save", In("s.cge")}, "both name"},
        {{"--trace", "0"}, "--trace takes a whole number from 1 to 1000000"},
        {{"--trace", "1000001"}, "--trace"},
        {{"--trace", "ten"}, "--trace"},
        {{"--trace", "3", "--png", "-"}, "--trace prints to standard output"},
        {{"--runs", "0"}, "--runs 0 runs no sweep"},
        {{"--runs", "-1", "--save", In("s.cge")}, "--runs"},
        {{"--runs", "0", "--movie", In("m.mkv")}, "--movie records a run"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.Arguments)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const ProcessResult result = RunProcess(Tool, c.Arguments);
        EXPECT_EQ(result.Status, 2);
        EXPECT_NE(result.Err.find(c.MessagePart), std::string::npos) << result.Err;
        EXPECT_TRUE(result.Out.empty()) << result.Out;
        // Checked after every case, so a file written by one case would also fail all the cases
        // after it.
        EXPECT_TRUE(fs::is_empty(dir_)) << "a file was written";
    }
}

TEST_F(RenderPreviewTrace, TheTraceAfterStartUpIsTheWorkedExample)
{
    // Each move goes halfway to the chosen vertex: from (374.5, 125) toward vertex 0 at (0, 0) it
    // reaches (187.25, 62.5), whose cell is (187, 62), each coordinate cut down to a whole number.
    const ProcessResult result =
        Run({"--vertex", "0,0", "--vertex", "499,0", "--vertex", "250,499", "--runs", "0", "--trace", "3"});
    EXPECT_EQ(result.Out,
              "{\"iteration\": 10000, \"vertex\": 1, \"x\": 374.5, \"y\": 125, \"hit\": [374, 125]}\n"
              "{\"iteration\": 10001, \"vertex\": 0, \"x\": 187.25, \"y\": 62.5, \"hit\": [187, 62]}\n"
              "{\"iteration\": 10002, \"vertex\": 2, \"x\": 218.625, \"y\": 280.75, \"hit\": [218, 280]}\n");
    // The figures go where the messages go, and tell of the state, which the trace left alone.
    EXPECT_EQ(result.Err, "{\"maxHits\":1,\"iterationCount\":0}\n");
}

TEST_F(RenderPreviewTrace, TheTraceFromASavedStateIsThePlainSweepsWalkUnderEveryRule)
{
    constexpr int Steps = 2000;
    for (const VertexRuleInfo& rule : VertexRules) {
        // A fresh sweep under each rule, saved as the starting state for both distances below.
        Run({"--preset", "pentagon", "--rule", std::string(rule.Key), "--from", "0.55", "--to", "0.60", "--step",
             "0.025", "--save", In("before.cge")});
        for (const char* from : {"0.62", "2.00"}) {  // at 2.00 the walk leaves the picture
            SCOPED_TRACE(std::string(rule.Key) + " at " + from);
            // The save is the state the trace starts from, unless the trace changed it: then its
            // iteration numbers and its walk would not follow from the saved state.
            const ProcessResult traced = Run({"--open", In("before.cge"), "--from", from, "--runs", "0", "--trace",
                                              std::to_string(Steps), "--save", In("state.cge")});
            const std::vector<TracedStep> steps = ReadTrace(traced.Out);
            // The trace must print exactly as many lines as it was asked for, whether or not they
            // hit.
            ASSERT_EQ(steps.size(), std::size_t(Steps));

            // The plain sweep's own walk of as many steps: a pass whose earlier iterations are idle.
            const auto state = Load("state.cge");
            ASSERT_TRUE(state);
            TChaosModel& model = state->Model;
            const std::int64_t count = model.IterationCount;
            auto swept = std::make_unique<TChaosModel>(model);
            // A single setting: the --from the trace was given, which the saved state holds.
            swept->DistanceTo = swept->DistanceFrom;
            // The pass runs IterationsPerPass iterations and so ends at CountingThreshold - 1 +
            // Steps; only its last Steps iterations lie at or past the threshold, and these are
            // the ones the trace's steps must match.
            swept->IterationCount = CountingThreshold - 1 + Steps - IterationsPerPass;
            // The saved generator, so the sweep picks the same vertices the trace did.
            std::uint64_t generator = state->Generator;
            test_support::QuietListener quiet;
            RunChaosGameStraightforward(*swept, generator, quiet);

            // A copy of the saved grid, so adding the traced hits must give the grid the sweep
            // produced from the same start.
            auto traceHits = std::make_unique<TChaosModel>(model);
            std::int32_t outside = 0;
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // The numbering carries on from the saved count with no gap: the first step is
                // count + 1.
                ASSERT_EQ(steps[i].Iteration, count + 1 + std::int64_t(i));
                if (steps[i].Hit)
                    ++traceHits->Cell(steps[i].HitX, steps[i].HitY);
                else
                    ++outside;
            }
            EXPECT_EQ(traceHits->HitGrid, swept->HitGrid);
            EXPECT_EQ(Bits(steps.back().X), Bits(swept->WalkX));
            EXPECT_EQ(Bits(steps.back().Y), Bits(swept->WalkY));
            EXPECT_EQ(steps.back().Vertex, swept->LastVertex);
            EXPECT_EQ(steps[steps.size() - 2].Vertex, swept->VertexBeforeLast);
            // Outside steps must appear at 2.00 and nowhere else, so the null form of a hit is
            // exercised under every rule.
            EXPECT_EQ(outside > 0, std::string(from) == "2.00");
        }
    }
}

TEST_F(RenderPreviewTrace, ThePreviewIsTheNextRunsFirstPassAloneAndLeavesTheState)
{
    for (const char* scheme : {"Blue to Red", "Log White to Black"}) {
        SCOPED_TRACE(scheme);
        const std::vector<std::string> runs = {"--preset", "square", "--rule", "not-same", "--from",   "0.45",
                                               "--to",     "0.55",   "--step", "0.05",     "--scheme", scheme};
        std::vector<std::string> withPreview = runs;
        withPreview.insert(withPreview.end(),
                           {"--preview", "0.62", "--preview-png", In("preview.png"), "--save", In("with.cge")});
        std::vector<std::string> without = runs;
        without.insert(without.end(), {"--save", In("without.cge")});
        Run(withPreview);
        Run(without);
        // The two saved states must be byte for byte the same.
        EXPECT_TRUE(ReadAll(In("with.cge")) == ReadAll(In("without.cge"))) << "the preview changed the state";

        // The pass a Run at From = To = 0.62 would make first, its hits and credits painted alone.
        const auto state = Load("without.cge");
        ASSERT_TRUE(state);
        auto pass = std::make_unique<TChaosModel>(state->Model);
        // 0.62 expressed as slider position 62, matching the --preview value.
        pass->DistanceFrom = pass->DistanceTo = SliderSetting(DistanceFromSlider, 62);
        std::uint64_t generator = state->Generator;
        VertexCredits credits;
        test_support::QuietListener quiet;
        RunChaosGameStraightforward(*pass, generator, quiet, credits);
        // Starting at 1 means a pass that hit nothing still gives a MaxHits of 1.
        std::int32_t largest = 1;
        for (std::int32_t cell = 0; cell < CellCount; ++cell) {
            // Subtracting the saved grid leaves only this pass's own hits.
            pass->HitGrid[cell] -= state->Model.HitGrid[cell];
            largest = std::max(largest, pass->HitGrid[cell]);
        }
        pass->MaxHits = largest;
        ImageSink expected;
        PaintPicture(*pass, credits, state->Palette, scheme, expected);

        const QImage png(QString::fromStdString(In("preview.png")));
        ASSERT_EQ(png.width(), PictureSize);
        ASSERT_EQ(png.height(), PictureSize);
        int differing = 0;
        int lit = 0;
        for (int y = 0; y < PictureSize; ++y) {
            for (int x = 0; x < PictureSize; ++x) {
                const QRgb p = png.pixel(x, y);
                const TColor c = expected.Pixel(x, y);
                // Only red, green and blue are compared; the PNG's alpha is ignored.
                differing += qRed(p) != RedOf(c) || qGreen(p) != GreenOf(c) || qBlue(p) != BlueOf(c) ? 1 : 0;
                lit += c != ColorBlack ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, 1000) << "a picture, not a blank";
        // Unlike a save, the preview must carry no text under this key.
        EXPECT_TRUE(png.text("chaos-game-exploration").isEmpty()) << "a preview shows no state to open";
    }
}

}  // namespace
