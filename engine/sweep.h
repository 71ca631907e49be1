#pragma once
// The work of "Run": for every distance multiplier from DistanceFrom up to DistanceTo in steps of
// DistanceStep, one pass of IterationsPerPass chaos-game iterations into the hit grid.

#include <cstdint>

#include "chaos_model.h"

class PosterGrid;
class VertexCredits;

inline constexpr std::int32_t IterationsPerPass = 100000;
inline constexpr std::int64_t CountingThreshold = 10000;  // iterations before this one are idle
// Quality Q runs Q x IterationsPerPass iterations per pass instead, for posters dense at their size.
inline constexpr std::int32_t MostQuality = 64;

// How the engine reports to its caller; the window turns these into visible effects.
class SweepListener {
public:
    virtual ~SweepListener() = default;
    // After each pass, only when DistanceTo differs from DistanceFrom; percent is 0 to 100.
    virtual void SweepProgress(std::int32_t percent) = 0;
    // Once at the very end of every sweep, also when no pass ran.
    virtual void SweepFinished(double maxHits, std::int64_t iterationCount) = 0;

    // Whether the listener needs the grid whole at the end of every pass, as a movie of the sweep
    // does. Asked once, as the sweep starts; the fast sweep then settles each pass's hits before
    // the next pass, which costs it the overlap of the two.
    virtual bool WantsEachPass() const { return false; }
    // Then, after each pass and before its progress report: `model` holds the grid, MaxHits, point
    // and counters exactly as the plain sweep has them at that point.
    virtual void PassFinished(const TChaosModel& model) { (void)model; }
    // Asked after each pass: true ends the sweep there (SweepFinished still comes), as a Cancel
    // of a long render does. The model then holds the passes run so far.
    virtual bool StopRequested() const { return false; }
};

// The sweep on `model` with the generator state `randomState`.
void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener);

// The same with at most `threads` threads (1 or 2; the sweep joins them before it returns, and the
// result does not depend on the count).
void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener, int threads);
// The same, crediting every counted hit to the vertex chosen for it in `credits` (vertex_credits.h),
// which gets layers for the vertices in use. The model, the generator and the reports are exactly
// those of the form without credits.
void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener, int threads,
                  VertexCredits& credits);
// What the two-argument forms use: 2 on a machine with at least two hardware threads, else 1.
int DefaultSweepThreads();

// The plain one-iteration-at-a-time sweep, kept as the reference that the fast sweep must match
// bit for bit and as the benchmark's baseline.
void RunChaosGameStraightforward(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener);
void RunChaosGameStraightforward(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener,
                                 VertexCredits& credits);

// The sweep with `quality` x IterationsPerPass iterations per pass (1 to MostQuality), every
// counted hit credited in `credits` and, when `poster` is given, also counted in its finer grid
// (poster_grid.h). With quality 1 the model, the generator, the credits and the reports are exactly
// those of the sweep without a poster. On the fast sweep, with DefaultSweepThreads().
void RunChaosGameAtQuality(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener,
                           std::int32_t quality, VertexCredits& credits, PosterGrid* poster);
// The same with at most `threads` threads; `credits` may be null, then nothing is credited.
void RunChaosGameAtQuality(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener, int threads,
                           std::int32_t quality, VertexCredits* credits, PosterGrid* poster);
// The memory RunChaosGameAtQuality takes, besides the poster itself, to count a poster of `factor`.
std::uint64_t PosterSweepBytes(std::int32_t factor);
// The same on the plain sweep, the reference that the fast one must match bit for bit.
void RunChaosGameAtQualityStraightforward(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener,
                                          std::int32_t quality, VertexCredits* credits, PosterGrid* poster);
