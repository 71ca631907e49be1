#pragma once
// A sweep recorded as a movie: one frame per pass, painted by the painter with the scheme and
// colour multiplier of the state the sweep starts from (any scheme of picture_painter.h; those by
// vertex from the credits after the pass and the palette). The sweep hands over the grid after each
// pass; a painter thread of the recorder's own paints it and hands the picture to the writer, so
// that sweeping, painting and encoding run side by side. When the writer has a soundtrack, the
// painter also makes each frame's stretch of it (SweepSoundtrack) from the rows of the hits the
// frame shows, and hands it over with the picture.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "chaos_model.h"
#include "movie_writer.h"
#include "sweep.h"
#include "sweep_soundtrack.h"
#include "vertex_color_sums.h"
#include "vertex_credits.h"
#include "vertex_palette.h"

class ImageSink;

enum class MovieMode {
    Alone,    // each frame shows only its pass's hits, painted with that pass's own maximum
    Growing,  // each frame shows the grid so far, so the last one is the picture "Run" leaves
};

// "alone" and "growing", as the renderer's option and the exploration name them.
std::optional<MovieMode> MovieModeNamed(const std::string& name);

// An "alone" picture's grid: each cell of `grid` (a pass's result) becomes the hits the pass added
// to `before`, and the result is the largest of them, at least 1: the MaxHits the picture is
// painted with. The frames of an "alone" movie and the window's preview are made this way.
std::int32_t KeepAddedHits(std::span<std::int32_t, CellCount> grid, std::span<const std::int32_t, CellCount> before);

// The passes a sweep of `model`'s range runs: the movie's frame count.
std::int64_t SweepPassCount(const TChaosModel& model);

class SweepMovie {
public:
    // `start` is the state before the first pass and `startCredits` its credits: its grid (and
    // credits) are what the first "alone" frame's pass added to, its scheme and colour multiplier
    // paint every frame, with `palette` in the schemes by vertex. `writer` is open and outlives
    // the recorder.
    SweepMovie(MovieWriter& writer, MovieMode mode, const TChaosModel& start, const VertexCredits& startCredits,
               const VertexPalette& palette);
    // Waits for the painter; frames not yet painted are dropped.
    ~SweepMovie();
    SweepMovie(const SweepMovie&) = delete;
    SweepMovie& operator=(const SweepMovie&) = delete;

    // The model at the end of a pass, with its credits. Copies its grid (and, for a scheme by
    // vertex, the credits) and returns, waiting only while the painter is QueueLength passes
    // behind. False once the writer has stopped (cancelled or failed).
    bool AddPass(const TChaosModel& model, const VertexCredits& credits);

    // Waits until every pass handed over is painted and queued for the writer. False when the
    // writer stopped before.
    bool Finish();

    std::int64_t FramesPainted() const { return painted_.load(); }

    static constexpr int QueueLength = 3;

private:
    struct Pass {
        std::vector<std::int32_t> Grid;
        double MaxHits = 1.0;
        std::unique_ptr<VertexCredits> Credits;  // for a scheme by vertex only
    };
    void Paint();
    void PaintQueue();
    void PaintFrame(Pass& pass);
    void AddPassSums(const VertexCredits& credits);

    MovieWriter& writer_;
    const MovieMode mode_;
    std::string scheme_;
    std::unique_ptr<TChaosModel> frame_;  // the model each frame is painted from
    std::unique_ptr<ImageSink> sink_;     // and the picture it is painted into
    std::vector<std::int32_t> before_;    // Alone: the grid before the pass being painted
    const bool byVertex_;                 // the scheme colours each hit by its vertex
    const VertexPalette palette_;
    std::vector<ColorSum> sumsBefore_;             // Alone, by vertex: the colour sums before that pass
    std::vector<ColorSum> passSums_;               // and the pass's own
    std::unique_ptr<SweepSoundtrack> soundtrack_;  // when the writer has one
    std::vector<float> sound_;                     // the frame being painted's stretch of it

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Pass> queue_;
    std::vector<std::vector<std::int32_t>> spare_;
    std::vector<std::unique_ptr<VertexCredits>> spareCredits_;
    bool ending_ = false;
    bool stopped_ = false;  // the writer refused a frame
    std::atomic<std::int64_t> painted_{0};
    std::thread painter_;
};

// Runs "Run"'s sweep on `model` and `randomState` (the caller's copies: the window's state stays
// as it is) and records every pass into `movie`; `progress` gets the sweep's reports. The result
// on `model` is the one RunChaosGame gives, with every counted hit credited in `credits`. Then
// Finish the movie, and the writer.
void RecordSweep(TChaosModel& model, std::uint64_t& randomState, SweepMovie& movie, SweepListener& progress,
                 VertexCredits& credits);
