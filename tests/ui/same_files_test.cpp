// The window and chaosgame-render run the same core: for the same state they write the same
// files, byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "main_window_fixture.h"
#include "movie_export_run.h"

namespace {

std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(MainWindowTest, TheWindowAndTheRendererWriteTheSameFilesForTheSameState)
{
    const std::string renderer = CGE_RENDERER_COMMAND;
    ShowWindow();
    MakeSomething();
    ASSERT_TRUE(window->SaveExploration(Path("start.cge")));
    // The next sweep as a movie (the state stays), then that sweep run, and the state it leaves.
    ASSERT_TRUE(window->ExportSweepMovie(MovieRequest{Path("window.mkv"), MovieMode::Growing, 10}));
    form->ButtonRunClick(form->ButtonRun);
    ASSERT_TRUE(window->SaveExploration(Path("window.cge")));
    ASSERT_TRUE(window->SavePicture(Path("window.png")));

    const std::string start = (dir_ / "start.cge").string();
    const std::string run = renderer + " --open " + start + " --runs 1 --save " + (dir_ / "tool.cge").string() +
                            " --png " + (dir_ / "tool.png").string() + " >/dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    const std::string movie = renderer + " --open " + start + " --runs 1 --movie " + (dir_ / "tool.mkv").string() +
                              " --movie-mode growing --fps 10 >/dev/null";
    ASSERT_EQ(std::system(movie.c_str()), 0) << movie;

    for (const char* kind : {"cge", "png", "mkv"}) {
        SCOPED_TRACE(kind);
        const std::string ours = Bytes(dir_ / (std::string("window.") + kind));
        EXPECT_GT(ours.size(), 1000u);
        EXPECT_TRUE(ours == Bytes(dir_ / (std::string("tool.") + kind)));
    }
}

}  // namespace
