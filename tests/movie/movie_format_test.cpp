/*
 * Checks, before any movie is written, which paths and frame rates a request accepts and what a
 * refusal says, how mode names map to modes, and how many passes, and so frames, a sweep's
 * distance range gives.
 */
#include <gtest/gtest.h>

#include <memory>

#include "movie_format.h"
#include "sweep_movie.h"

namespace {

struct Request {
    const char* Path;
    int Fps;
    bool Accepted;
};

TEST(MovieRequest, ExtensionAndFrameRateDecideBeforeAnyWork)
{
    // The extension is matched regardless of case and only at the end of the last path part, so a
    // dotted folder, a trailing ".part" or an extension on a folder alone does not count; rates
    // from 1 to 60 pass.
    const Request cases[] = {
        {"sweep.mp4", 30, true},   {"sweep.webm", 1, true},        {"sweep.mkv", 60, true},
        {"SWEEP.GIF", 30, true},   {"a.b/sweep.Mkv", 30, true},    {"sweep.avi", 30, false},
        {"sweep", 30, false},      {"movie.mp4/sweep", 30, false}, {"sweep.mp4.part", 30, false},
        {".mp4x", 30, false},      {"sweep.mp4", 0, false},        {"sweep.mp4", 61, false},
        {"sweep.mp4", -30, false},
    };
    for (const Request& c : cases) {
        const std::string problem = MovieRequestProblem(c.Path, c.Fps);
        EXPECT_EQ(problem.empty(), c.Accepted) << c.Path << " at " << c.Fps << ": " << problem;
    }
    EXPECT_NE(MovieRequestProblem("sweep.avi", 30).find(".mp4, .webm, .mkv, .gif"), std::string::npos);
    EXPECT_NE(MovieRequestProblem("sweep.mp4", 61).find("1 to 60"), std::string::npos);
}

TEST(MovieRequest, ModesByName)
{
    EXPECT_EQ(MovieModeNamed("alone"), MovieMode::Alone);
    EXPECT_EQ(MovieModeNamed("growing"), MovieMode::Growing);
    // Names match exactly, so a capitalised or empty name gives no mode.
    EXPECT_FALSE(MovieModeNamed("Alone"));
    EXPECT_FALSE(MovieModeNamed(""));
}

TEST(MovieRequest, FrameCountIsThePassCount)
{
    struct Range {
        double From, To, Step;
        std::int64_t Passes;
    };
    // From 0.01 to 2.00 by 0.001 there are 1,990 steps after the first pass, so 1,991 passes; a
    // range ending below its start gives none.
    const Range cases[] = {
        {0.5, 0.5, 0.001, 1}, {0.01, 2.00, 0.001, 1991},
        {0.5, 0.6, 0.05, 2},                       // 0.5 + 0.05 + 0.05 lands just above 0.6, and the sweep stops
        {0.6, 0.5, 0.001, 0}, {0.5, 0.6, 0.0, 1},  // a step that does not advance ends the sweep after its pass
    };
    for (const Range& c : cases) {
        auto model = std::make_unique<TChaosModel>();
        model->DistanceFrom = c.From;
        model->DistanceTo = c.To;
        model->DistanceStep = c.Step;
        EXPECT_EQ(SweepPassCount(*model), c.Passes) << c.From << ".." << c.To << " by " << c.Step;
    }
}

}  // namespace
