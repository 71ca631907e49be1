// movie_bench: the whole slider range of the triangle (1,991 passes) recorded as a movie, next to
// the sweep alone, the sweep delivering each pass, and the sweep with each pass painted, so that the
// figures show which stage limits the movie. Each case runs in a child process of its own, whose
// peak resident memory is then that case's alone.
//
//   movie_bench [--mode alone|growing] [--scheme KEY] [CASE ...]    CASE: sweep each-pass paint mkv mp4 webm gif

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chaos_model.h"
#include "full_range_triangle.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "movie_writer.h"
#include "output_target.h"
#include "picture_painter.h"
#include "random.h"
#include "sweep.h"
#include "sweep_movie.h"

namespace {

// Asks for each pass and copies its grid, as the recorder does, then optionally paints it.
class EachPass final : public SweepListener {
public:
    explicit EachPass(bool paint) : paint_(paint), grid_(std::make_unique<TChaosModel>()) {}
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
    bool WantsEachPass() const override { return true; }
    void PassFinished(const TChaosModel& model) override
    {
        grid_->HitGrid = model.HitGrid;
        grid_->MaxHits = model.MaxHits;
        grid_->ColorMultiplier = model.ColorMultiplier;
        if (paint_)
            PaintGrid(*grid_, model.ColorScheme, sink_);
    }

private:
    bool paint_;
    std::unique_ptr<TChaosModel> grid_;
    ImageSink sink_;
};

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One case in this process; returns 0 and prints its line on success.
int RunCase(const std::string& name, MovieMode mode, const std::string& scheme)
{
    auto model = std::make_unique<TChaosModel>();
    PlaceFullRangeTriangle(*model);
    model->ColorScheme = scheme;
    std::uint64_t state = RandomStateAtLoad;
    SilentListener silent;

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    std::string detail;
    if (name == "sweep") {
        RunChaosGame(*model, state, silent);
    } else if (name == "each-pass" || name == "paint") {
        auto each = std::make_unique<EachPass>(name == "paint");
        RunChaosGame(*model, state, *each);
    } else {
        const std::string path = ScratchFolder() + "/movie_bench." + name;
        MovieWriter writer;
        std::string error;
        if (!writer.Open(path, MovieDefaultFps, "", error)) {
            std::fprintf(stderr, "movie_bench: %s\n", error.c_str());
            return 1;
        }
        bool painted = false;
        {
            VertexCredits credits;
            SweepMovie movie(writer, mode, *model, credits, DefaultVertexPalette());
            RecordSweep(*model, state, movie, silent, credits);
            painted = movie.Finish();
        }
        if (!painted || !writer.Finish(error)) {
            std::fprintf(stderr, "movie_bench: %s\n", error.c_str());
            return 1;
        }
        detail = std::to_string(writer.FramesEncoded()) + " frames, " +
                 std::to_string(std::filesystem::file_size(path) / 1000000.0).substr(0, 5) + " MB";
        std::filesystem::remove(path);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("| %-9s | %8.2f | %8.2f | %7.0f | %s\n", name.c_str(), wall, cpu, usage.ru_maxrss / 1024.0,
                detail.c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    MovieMode mode = MovieMode::Alone;
    std::string scheme = "Blue to Red";
    std::vector<std::string> cases;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc && MovieModeNamed(argv[i + 1])) {
            mode = *MovieModeNamed(argv[++i]);
        } else if (std::strcmp(argv[i], "--scheme") == 0 && i + 1 < argc && ColorItemOf(argv[i + 1]) >= 0) {
            scheme = argv[++i];
        } else if (std::string(argv[i]).rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "usage: movie_bench [--mode alone|growing] [--scheme KEY] [sweep each-pass paint mkv mp4 "
                         "webm gif]\n(the scheme paints the movies; \"paint\" takes the eleven by counts only)\n");
            return 2;
        } else {
            cases.push_back(argv[i]);
        }
    }
    if (cases.empty())
        cases = {"sweep", "each-pass", "paint", "mkv", "mp4"};
    std::printf("Full range of the triangle, 0.01 to 2.00 by 0.001 (1991 passes), %s mode, \"%s\", %d fps, %ld "
                "cores\n",
                mode == MovieMode::Alone ? "alone" : "growing", scheme.c_str(), MovieDefaultFps,
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf(
        "| case      | wall s   | cpu s    | peak MB | output\n|-----------|----------|----------|---------|-------\n");
    std::fflush(stdout);
    int status = 0;
    for (const std::string& name : cases) {
        const pid_t child = fork();
        if (child == 0)
            _exit(RunCase(name, mode, scheme));
        int childStatus = 0;
        waitpid(child, &childStatus, 0);
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
            status = 1;
    }
    return status;
}
