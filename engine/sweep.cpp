#include "sweep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <emmintrin.h>

#include "fast_remainder.h"
#include "random.h"
#include "sweep_rules.h"

// The fast sweep gives bit for bit the result of RunChaosGameStraightforward. Two ideas:
//
// 1. Everything the plain loop keeps in the model (point, generator) lives in registers, the
//    vertex choice uses a multiply-shift instead of a division, and the bounds test and the hit
//    are branch-free: the pixel index is always written to a buffer, and the buffer position only
//    advances for a point inside the picture.
//
// 2. For a multiplier d strictly between 0 and 2 the move contracts the distance between two
//    points fed the same vertices by |1 - d| per step. A walker started from a guessed point a
//    few hundred steps before a segment of the pass therefore arrives at the segment start on
//    exactly the double the true walk has there, and from then on computes exactly the true
//    points. Several segments of one pass run side by side in one loop, so their independent
//    dependency chains overlap in the pipeline. Each join is checked bit for bit afterwards; a
//    segment whose guess did not arrive is recomputed from the true point, and only verified
//    hits ever reach the grid.

namespace {

using namespace sweep_rules;

constexpr int ChainCount = 8;

// Room for one pass split into ChainCount segments, each with its warm-up, plus the position the
// branch-free hit writes beyond the last kept index.
constexpr std::size_t ChainCapacity = IterationsPerPass + 1;

// Vertex coordinates as doubles, x and y side by side so that one load fetches a vertex.
struct alignas(16) TVertexTable {
    double xy[2 * VertexSlots];
};

struct TWalker {
    std::uint64_t state;
    __m128d point;           // x in the low lane, y in the high lane
    std::int32_t* hits;
    std::int32_t hitCount;
};

struct TPassContext {
    const TVertexTable* vertices;
    TFastRemainder remainder;
    __m128d multiplier;
};

// One counted iteration. The arithmetic is the plain sweep's, lane by lane: vertex minus point,
// times the multiplier, plus the point, each rounded to double (SSE2 has no extended precision and
// the build forbids contraction into fused multiply-adds).
inline void Step(TWalker& walker, const TPassContext& pass)
{
    walker.state = walker.state * RandomMultiplier + RandomIncrement;
    std::uint32_t r = static_cast<std::uint32_t>(walker.state >> 32) & 0x7FFFFFFFu;
    std::uint32_t k = pass.remainder.Remainder(r);
    __m128d vertex = _mm_load_pd(&pass.vertices->xy[2 * k]);
    __m128d point = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(vertex, walker.point), pass.multiplier), walker.point);
    walker.point = point;

    // x < 500 and y < 500 and x >= 0 and y >= 0, as one mask; NaN fails every comparison.
    __m128d inside = _mm_and_pd(_mm_cmplt_pd(point, _mm_set1_pd(PictureEdge)), _mm_cmpge_pd(point, _mm_setzero_pd()));
    bool counted = _mm_movemask_pd(inside) == 3;
    // The truncating conversion is defined for every input (out of range gives 0x80000000);
    // the index it gives is only kept for a point inside the picture.
    __m128i pixel = _mm_cvttpd_epi32(point);
    std::uint32_t px = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pixel));
    std::uint32_t py = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(pixel, 4)));
    walker.hits[walker.hitCount] = static_cast<std::int32_t>(px * static_cast<std::uint32_t>(PictureSize) + py);
    walker.hitCount += counted ? 1 : 0;
}

template <std::size_t... C>
inline void StepAll(TWalker (&walkers)[sizeof...(C)], const TPassContext& pass, std::index_sequence<C...>)
{
    (Step(walkers[C], pass), ...);
}

template <int N>
void RunInterleaved(TWalker (&walkers)[N], const TPassContext& pass, std::int32_t steps)
{
    // Copies in locals so that the compiler keeps every walker in registers across the loop.
    TWalker local[N];
    std::copy(std::begin(walkers), std::end(walkers), std::begin(local));
    for (std::int32_t i = 0; i < steps; ++i)
        StepAll(local, pass, std::make_index_sequence<N>{});
    std::copy(std::begin(local), std::end(local), std::begin(walkers));
}

void RunSequential(TWalker& walker, const TPassContext& pass, std::int32_t steps)
{
    TWalker local = walker;
    for (std::int32_t i = 0; i < steps; ++i)
        Step(local, pass);
    walker = local;
}

bool SameBits(__m128d a, __m128d b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Steps a guessed walker needs before its point equals the true one to the last bit, or 0 when
// the pass is better run in one piece. Two points at most `spread` apart come within
// 2^-1100 * spread of each other (beyond the smallest subnormal relative to any coordinate the
// walk can reach) after log(2^1100) / -log|1 - d| steps; in practice they meet far earlier, as
// soon as their distance drops below the spacing of doubles around the point, and verification
// catches the rare pass where they have not.
std::int32_t WarmUpSteps(double multiplier, std::int32_t vertices, std::int32_t countedSteps)
{
    if (!(multiplier > 0.0 && multiplier < 2.0))
        return 0;
    double contraction = std::fabs(1.0 - multiplier);
    if (contraction == 0.0)
        return 2;
    // With several vertices the walk keeps jumping across the picture, so the distance only has to
    // fall below the spacing of doubles near the coordinates: about 2^-60 of the spread. One vertex
    // (or none) lets the walk creep towards a coordinate that may be 0, where doubles get as fine
    // as subnormals, so the guess needs the full range.
    double bits = vertices >= 2 ? 64.0 : 1100.0;
    double steps = bits * std::log(2.0) / -std::log(contraction) + 32.0;
    // Warm-up steps are overhead: run the pass as one piece when they would cost more than a
    // quarter of the work.
    if (steps * ChainCount * 4 > countedSteps)
        return 0;
    return static_cast<std::int32_t>(steps);
}

// Raises the cells listed in `hits` by one each, saturating, and returns the largest new count.
std::int32_t ApplyHits(TChaosModel& model, const std::int32_t* hits, std::int32_t count, std::int32_t largest)
{
    std::int32_t* grid = model.HitGrid.data();
    for (std::int32_t i = 0; i < count; ++i)
        largest = std::max(largest, AddHit(grid[hits[i]]));
    return largest;
}

class TFastSweep {
public:
    TFastSweep(TChaosModel& model, std::uint64_t& randomState)
        : model_(model), randomState_(randomState), hitBuffer_(ChainCount * ChainCapacity)
    {
        vertices_ = ChoosableVertices(model);
        // With no vertex every move goes towards slot 0 and nothing is drawn; the loop still
        // steps a generator (as for one vertex, whose choice is always slot 0) and the true state
        // is simply left untouched.
        draws_ = vertices_ > 0;
        for (std::int32_t k = 0; k < std::max(vertices_, 1); ++k) {
            table_.xy[2 * k] = static_cast<double>(model.VertexX[k]);
            table_.xy[2 * k + 1] = static_cast<double>(model.VertexY[k]);
        }
    }

    void RunPass()
    {
        std::int32_t idle = IdleIterations(model_.IterationCount);
        model_.IterationCount += IterationsPerPass;
        std::int32_t counted = IterationsPerPass - idle;
        if (counted == 0)
            return;

        const TPassContext pass{&table_, TFastRemainder(static_cast<std::uint32_t>(std::max(vertices_, 1))),
                                _mm_set1_pd(model_.DistanceMultiplier)};
        const std::uint64_t startState = randomState_;
        const __m128d startPoint = _mm_set_pd(model_.WalkY, model_.WalkX);
        std::int32_t largest = 0;
        __m128d point;

        std::int32_t warmUp = WarmUpSteps(model_.DistanceMultiplier, vertices_, counted);
        if (warmUp == 0) {
            TWalker walker{startState, startPoint, hitBuffer_.data(), 0};
            RunSequential(walker, pass, counted);
            largest = ApplyHits(model_, walker.hits, walker.hitCount, largest);
            point = walker.point;
        } else {
            point = RunSegmented(pass, startState, startPoint, counted, warmUp, largest);
        }

        if (largest > model_.MaxHits)
            model_.MaxHits = largest;
        model_.WalkX = _mm_cvtsd_f64(point);
        model_.WalkY = _mm_cvtsd_f64(_mm_unpackhi_pd(point, point));
        if (draws_)
            randomState_ = RandomStateAfter(startState, static_cast<std::uint64_t>(counted));
    }

private:
    // Chain 0 starts at the true point and runs iterations [0, length). Chain j >= 1 starts at
    // iteration j * (length - warmUp) from the pass's start point as its guess, warms up for
    // warmUp steps and keeps the hits of the next length - warmUp iterations, so the kept ranges
    // tile [0, covered); the few iterations beyond run in one piece at the end.
    __m128d RunSegmented(const TPassContext& pass, std::uint64_t startState, __m128d startPoint,
                         std::int32_t counted, std::int32_t warmUp, std::int32_t& largest)
    {
        const std::int32_t length = (counted + (ChainCount - 1) * warmUp) / ChainCount;
        const std::int32_t stride = length - warmUp;

        TWalker walkers[ChainCount];
        for (int c = 0; c < ChainCount; ++c) {
            std::uint64_t first = static_cast<std::uint64_t>(c) * static_cast<std::uint64_t>(stride);
            walkers[c] = TWalker{RandomStateAfter(startState, first), startPoint,
                                 hitBuffer_.data() + c * ChainCapacity, 0};
        }
        RunInterleaved(walkers, pass, warmUp);
        __m128d guesses[ChainCount];
        for (int c = 1; c < ChainCount; ++c) {
            guesses[c] = walkers[c].point;
            walkers[c].hitCount = 0;  // the warm-up's hits are not the true walk's
        }
        RunInterleaved(walkers, pass, stride);

        // Chain 0 is exact; each later chain is exact if its guess met the true point.
        __m128d truth = walkers[0].point;
        for (int c = 1; c < ChainCount; ++c) {
            if (!SameBits(guesses[c], truth)) {
                std::uint64_t first = static_cast<std::uint64_t>(c) * static_cast<std::uint64_t>(stride) +
                                      static_cast<std::uint64_t>(warmUp);
                walkers[c] = TWalker{RandomStateAfter(startState, first), truth, walkers[c].hits, 0};
                RunSequential(walkers[c], pass, stride);
            }
            truth = walkers[c].point;
        }
        for (const TWalker& walker : walkers)
            largest = ApplyHits(model_, walker.hits, walker.hitCount, largest);

        const std::int32_t covered = length + (ChainCount - 1) * stride;
        TWalker tail{RandomStateAfter(startState, static_cast<std::uint64_t>(covered)), truth, hitBuffer_.data(), 0};
        RunSequential(tail, pass, counted - covered);
        largest = ApplyHits(model_, tail.hits, tail.hitCount, largest);
        return tail.point;
    }

    TChaosModel& model_;
    std::uint64_t& randomState_;
    std::vector<std::int32_t> hitBuffer_;
    TVertexTable table_{};
    std::int32_t vertices_ = 0;
    bool draws_ = false;
};

}  // namespace

void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    TFastSweep sweep(model, randomState);
    const bool reportProgress = model.DistanceTo != model.DistanceFrom;

    model.DistanceMultiplier = model.DistanceFrom;
    bool running = model.DistanceMultiplier <= model.DistanceTo;
    while (running) {
        sweep.RunPass();
        if (reportProgress)
            listener.SweepProgress(ProgressPercent(model, model.DistanceMultiplier));
        running = NextMultiplier(model);
    }
    listener.SweepFinished(model.MaxHits, model.IterationCount);
}

void RunChaosGame(SweepListener& listener)
{
    RunChaosGame(ChaosModel, RandomState, listener);
}
