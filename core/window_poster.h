#pragma once
// The poster of an exploration shown in the window: the same walk counted on a finer grid. The
// picture may hold the hits of several Runs, which cannot be replayed, so the poster counts one
// Run of the sliders' range (From, To, Step as Run takes them) from a cleared picture: the
// exploration's grid cleared as Reset clears it, with its vertices, rule, generator and point as
// they are now. Its K x K blocks add up to the grid that Run gives from there.

#include <atomic>
#include <cstdint>
#include <string>

#include "exploration.h"
#include "poster_grid.h"
#include "sweep.h"

struct PosterRequest {
    std::int32_t Factor = 2;   // K: one of PosterFactors
    std::int32_t Quality = 1;  // Q: 1 to MostQuality
    std::string Scheme;        // one that PosterPainter::Refusal accepts
    bool SixteenBits = false;  // only where PosterPainter paints the scheme so
};

// The exploration the poster's Run starts from, and that its PNG carries once the Run is done:
// `current` with its hits, credits, counters, last vertices and read-outs cleared as Reset clears
// them, its vertices, rule, generator and point kept, and the request's scheme and quality.
Exploration PosterStart(const Exploration& current, const PosterRequest& request);

// The memory the poster of `request` takes as it is counted and written as PNG.
std::uint64_t PosterRequestBytes(const PosterRequest& request);

// A poster counted for `request`, with the colour sums of the schemes by vertex where the scheme
// needs them, in `start`'s palette. Throws std::bad_alloc when the memory cannot be had.
PosterGrid PosterGridFor(const PosterRequest& request, const Exploration& start);

// Why `request` cannot be made, or empty: a factor, quality or scheme out of range.
std::string PosterRequestProblem(const PosterRequest& request);

// The passes the poster's Run makes.
std::int64_t PosterPassCount(const Exploration& start);

// What a poster's work reports, read from another thread: passes done, and a stop asked for.
struct PosterProgress {
    std::atomic<std::int64_t> PassesDone{0};
    std::atomic<bool> Stop{false};
};

// The Run of `start` (from PosterStart) at the request's quality, each hit counted in `poster`;
// `start` then holds the Run's result. False when `progress.Stop` ended it early.
bool CountPoster(Exploration& start, PosterGrid& poster, PosterProgress& progress);
