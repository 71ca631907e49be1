/*
 * Prepares and counts a poster: PosterRequestProblem vets a request, PosterStart derives the
 * cleared exploration, and from that start PosterGridFor allocates the finer grid and CountPoster
 * runs the sweep into it. CountPoster runs while another thread reads PosterProgress, which
 * PassCounter bumps as each pass ends and polls for a stop.
 */
#include "window_poster.h"

#include "chaos_model.h"
#include "picture_painter.h"
#include "poster_memory.h"
#include "poster_painter.h"
#include "sweep_movie.h"

namespace {

class PassCounter : public SweepListener {
public:
    explicit PassCounter(PosterProgress& progress) : progress_(progress) {}
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
    // Every pass, also of a one-pass range, which reports no progress.
    bool WantsEachPass() const override { return true; }
    // Relaxed order suffices: the count and the flag publish no other data.
    void PassFinished(const TChaosModel&) override { progress_.PassesDone.fetch_add(1, std::memory_order_relaxed); }
    bool StopRequested() const override { return progress_.Stop.load(std::memory_order_relaxed); }

private:
    PosterProgress& progress_;
};

}  // namespace

Exploration PosterStart(const Exploration& current, const PosterRequest& request)
{
    Exploration start = current;
    TChaosModel& model = start.Model;
    const std::int32_t vertices = model.VertexCount;
    // The vertex count and walk point are saved around ResetChaosGame so the reset cannot clear
    // them.
    const double walkX = model.WalkX, walkY = model.WalkY;
    ResetChaosGame(model);
    model.VertexCount = vertices;
    model.WalkX = walkX;
    model.WalkY = walkY;
    start.Credits.Clear();
    start.View.ShownIterations = 0;
    start.View.ShownMaxHits = 0;
    model.ColorScheme = request.Scheme;
    // A scheme with no colour item (a negative result) leaves the item as it was.
    if (const std::int32_t item = ColorItemOf(request.Scheme); item >= 0)
        start.View.ColorItem = item;
    start.Quality = request.Quality;
    return start;
}

std::string PosterRequestProblem(const PosterRequest& request)
{
    if (!IsPosterFactor(request.Factor))
        return "the poster's factor " + std::to_string(request.Factor) + " is not one of 2, 4, 8 and 16";
    if (request.Quality < 1 || request.Quality > MostQuality)
        return "the quality " + std::to_string(request.Quality) + " is not between 1 and " +
               std::to_string(MostQuality);
    return PosterPainter::Refusal(request.Scheme, request.SixteenBits);
}

std::int64_t PosterPassCount(const Exploration& start)
{
    return SweepPassCount(start.Model);
}

std::uint64_t PosterRequestBytes(const PosterRequest& request)
{
    // The bit depth and whether the scheme is by vertex both enter the size.
    return PosterBytesNeeded(request.Factor, request.SixteenBits ? 16 : 8, 0, IsVertexScheme(request.Scheme));
}

PosterGrid PosterGridFor(const PosterRequest& request, const Exploration& start)
{
    PosterGrid poster(request.Factor);
    if (IsVertexScheme(request.Scheme))
        poster.KeepColorSums(PosterColorsOf(start.Palette));
    return poster;
}

bool CountPoster(Exploration& start, PosterGrid& poster, PosterProgress& progress)
{
    PassCounter counter(progress);
    RunChaosGameAtQuality(start.Model, start.Generator, counter, start.Quality, start.Credits, &poster);
    // The read-outs take the Run's counters even when a stop cut it short.
    start.View.ShownIterations = double(start.Model.IterationCount);
    start.View.ShownMaxHits = start.Model.MaxHits;
    // The flag is read after the Run, so a stop asked once the last pass is done still reports
    // false.
    return !progress.Stop.load();
}
