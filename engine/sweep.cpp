#include "sweep.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "fast_remainder.h"
#include "random.h"
#include "simd.h"
#include "sweep_helper_thread.h"
#include "sweep_rules.h"

// The fast sweep gives bit for bit the result of RunChaosGameStraightforward. The ideas:
//
// 1. Everything the plain loop keeps in the model (point, generator) lives in registers, the
//    vertex choice uses a multiply-shift instead of a division, and the bounds test and the hit
//    are branch-free.
//
// 2. For a multiplier d strictly between 0 and 2 the move contracts the distance between two
//    points fed the same vertices by |1 - d| per step. A walker started from a guessed point a
//    few hundred steps before a segment of the pass therefore arrives at the segment start on
//    exactly the double the true walk has there, and from then on computes exactly the true
//    points. Several segments of one pass run side by side in one loop, so their independent
//    dependency chains overlap in the pipeline. Each join is checked bit for bit afterwards; a
//    segment whose guess did not arrive has its hits taken back and is recomputed from the true
//    point.
//
// 3. Each segment writes the cell indices of its hits to a buffer, and verified buffers are added
//    to the grid after the pass. While no cell can reach the 32-bit limit this is a bare
//    increment and MaxHits is found once at the end of the sweep; the calling thread's buffers
//    are then added during the next pass's walk, on load and store units the walk leaves idle.
//    Near the limit every hit is added at once with saturation and compared with MaxHits as the
//    plain sweep does.
//
// 4. A pass whose multiplier is at most 1, with its start point and every vertex inside the
//    picture, cannot leave it, so its steps record their cells without the bounds test.

namespace {

using namespace sweep_rules;

constexpr int ChainCount = 4;

// Room for the hits of one pass in one segment, plus the slot that the branch-free hit writes
// beyond the last kept one.
constexpr std::size_t ChainCapacity = IterationsPerPass + 1;

// Vertex coordinates as doubles, x and y side by side so that one load fetches a vertex.
struct alignas(16) VertexTable {
    double xy[2 * VertexSlots];
};

struct Walker {
    std::uint64_t state;
    simd::DoublePair point;   // x in the low lane, y in the high lane
    std::ptrdiff_t hitCount;  // pointer-sized, so that it indexes the buffer without a conversion
};

struct PassContext {
    const double* vertices;
    FastRemainder remainder;
    simd::DoublePair multiplier;
    bool staysInside;  // every point of the pass is known to lie inside the picture
};

// What a step does with its point.
enum class HitMode {
    None,     // warm-up: the point only moves
    Checked,  // the cell index of a point inside the picture goes to the walker's buffer
    Inside,   // the point cannot have left the picture: its cell index goes to the buffer unchecked
};

// Whether a coordinate lies in the picture's bounds, -0.0 included as the bounds test has it.
bool InsidePicture(double coordinate)
{
    return coordinate >= 0.0 && coordinate < PictureEdge;
}

// A move (v - w) * d + w with 0 <= d <= 1 from a point w inside the picture towards a vertex v on
// one of its pixels stays inside the picture, rounding included: each rounding is monotonic, so
// v - w rounds to a value between 0 and v - w's nearest double in the direction of v, the product
// lies between 0 and that, and the sum between w and v plus one unit in the last place of v, which
// is below 500 for v <= 499. Without ever leaving, a pass needs no bounds test.
bool PassStaysInside(double multiplier, bool verticesInside, double x, double y)
{
    return verticesInside && multiplier >= 0.0 && multiplier <= 1.0 && InsidePicture(x) && InsidePicture(y);
}

// One counted iteration. The arithmetic is the plain sweep's, lane by lane: vertex minus point,
// times the multiplier, plus the point, each rounded to double (the pair operations have no
// extended precision, and the build forbids contraction into fused multiply-adds).
template <HitMode Mode>
inline void Step(std::uint64_t& state, simd::DoublePair& point, std::ptrdiff_t& hitCount, std::int32_t* hits,
                 const PassContext& pass)
{
    state = state * RandomMultiplier + RandomIncrement;
    // The generator's result (bits 32 to 62) times two, the index of the vertex's x in the table.
    std::uint64_t twiceResult = (state >> 31) & 0xFFFFFFFEu;
    simd::DoublePair vertex = simd::Load(pass.vertices + pass.remainder.TwiceRemainder(twiceResult));
    point = simd::Add(simd::Mul(simd::Sub(vertex, point), pass.multiplier), point);
    if constexpr (Mode == HitMode::None)
        return;

    std::ptrdiff_t inside = 1;
    if constexpr (Mode == HitMode::Checked) {
        // x < 500 and y < 500 and x >= 0 and y >= 0; NaN fails every comparison.
        inside = simd::BothWithin(point, PictureEdge);
    }
    // x * 500 + y, only used for a point inside the picture, whose column and row are 0 to 499.
    std::int32_t index = simd::TruncatedIndex(point, PictureSize);
    hits[hitCount] = index;
    hitCount += inside;
}

// A verified group's hits of the previous pass, not yet in the grid. The next walker loop adds them
// on the side, one hit of each buffer per round: the walks keep the arithmetic units busy and
// leave the load and store units mostly idle, which the increments then use. Only bare increments
// are deferred, so the order in which hits arrive does not matter.
struct PendingHits {
    std::int32_t* grid = nullptr;
    const std::int32_t* hits = nullptr;  // walker c's at c * ChainCapacity; nullptr when none pending
    std::ptrdiff_t counts[ChainCount] = {};
    std::ptrdiff_t added = 0;  // hits 0 to added - 1 of every buffer are in the grid

    std::ptrdiff_t Common() const { return *std::min_element(counts, counts + ChainCount); }
    std::ptrdiff_t Rounds() const { return hits ? Common() - added : 0; }

    void AddRound(std::ptrdiff_t i)
    {
        ++grid[hits[i]];
        ++grid[hits[ChainCapacity + i]];
        ++grid[hits[2 * ChainCapacity + i]];
        ++grid[hits[3 * ChainCapacity + i]];
    }

    void Finish()
    {
        if (!hits)
            return;
        const std::ptrdiff_t common = Common();
        for (std::ptrdiff_t i = added; i < common; ++i)
            AddRound(i);
        for (int c = 0; c < ChainCount; ++c) {
            for (std::ptrdiff_t i = common; i < counts[c]; ++i)
                ++grid[hits[c * ChainCapacity + i]];
        }
        hits = nullptr;
    }
};

// ChainCount walkers in lockstep. Each walker's state, point and hit count is a plain local whose
// address is never taken, so the compiler keeps them in registers: the stores of hits cannot
// alias them. Walker c writes its hits at c * ChainCapacity from `hits`, an offset that the store
// instruction carries, so no register holds a pointer per walker. The first walker may record
// differently from the others (it alone is exact during the first group's warm-up).
template <HitMode FirstMode, HitMode OtherMode>
void RunInterleaved(Walker (&walkers)[ChainCount], std::int32_t* hits, const PassContext& pass, std::int32_t steps,
                    PendingHits* pending = nullptr)
{
    static_assert(ChainCount == 4, "the loop below names its four walkers");
    std::uint64_t state0 = walkers[0].state, state1 = walkers[1].state;
    std::uint64_t state2 = walkers[2].state, state3 = walkers[3].state;
    simd::DoublePair point0 = walkers[0].point, point1 = walkers[1].point;
    simd::DoublePair point2 = walkers[2].point, point3 = walkers[3].point;
    std::ptrdiff_t count0 = walkers[0].hitCount, count1 = walkers[1].hitCount;
    std::ptrdiff_t count2 = walkers[2].hitCount, count3 = walkers[3].hitCount;
    const PassContext local = pass;
    auto stepAll = [&] {
        Step<FirstMode>(state0, point0, count0, hits, local);
        Step<OtherMode>(state1, point1, count1, hits + ChainCapacity, local);
        Step<OtherMode>(state2, point2, count2, hits + 2 * ChainCapacity, local);
        Step<OtherMode>(state3, point3, count3, hits + 3 * ChainCapacity, local);
    };
    std::int32_t i = 0;
    if (pending) {
        PendingHits deferred = *pending;
        const std::int32_t overlapped = static_cast<std::int32_t>(std::min<std::ptrdiff_t>(deferred.Rounds(), steps));
        for (; i < overlapped; ++i) {
            stepAll();
            deferred.AddRound(deferred.added + i);
        }
        pending->added += overlapped;
    }
    for (; i < steps; ++i)
        stepAll();
    walkers[0] = Walker{state0, point0, count0};
    walkers[1] = Walker{state1, point1, count1};
    walkers[2] = Walker{state2, point2, count2};
    walkers[3] = Walker{state3, point3, count3};
}

template <HitMode Mode>
void RunSequential(Walker& walker, std::int32_t* hits, const PassContext& pass, std::int32_t steps)
{
    std::uint64_t state = walker.state;
    simd::DoublePair point = walker.point;
    std::ptrdiff_t count = walker.hitCount;
    const PassContext local = pass;
    for (std::int32_t i = 0; i < steps; ++i)
        Step<Mode>(state, point, count, hits, local);
    walker = Walker{state, point, count};
}

// The true walk on its own, from `walker` on.
void RunSequential(Walker& walker, std::int32_t* hits, const PassContext& pass, std::int32_t steps)
{
    if (pass.staysInside)
        RunSequential<HitMode::Inside>(walker, hits, pass, steps);
    else
        RunSequential<HitMode::Checked>(walker, hits, pass, steps);
}

bool SameBits(simd::DoublePair a, simd::DoublePair b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Steps a guessed walker needs before its point equals the true one to the last bit, or 0 when
// there is no contraction to rely on. The distance shrinks by |1 - d| per step; the guess has
// arrived once the distance is below the spacing of doubles near the point, which from any
// distance the picture allows takes about 64 halvings. One vertex (or none) lets the walk creep
// towards a coordinate that may be 0, where doubles get as fine as subnormals, so the guess needs
// the full exponent range. Verification catches the rare segment that has still not arrived.
std::int32_t WarmUpSteps(double multiplier, std::int32_t vertices)
{
    if (!(multiplier > 0.0 && multiplier < 2.0))
        return 0;
    double contraction = std::fabs(1.0 - multiplier);
    if (contraction == 0.0)
        return 2;
    double halvings = vertices >= 2 ? 64.0 : 1100.0;
    double steps = halvings * std::log(2.0) / -std::log(contraction) + 32.0;
    return steps < IterationsPerPass ? static_cast<std::int32_t>(steps) : 0;
}

// Raises the cells listed in `hits` by one each, saturating, and returns the largest new count.
std::int32_t ApplyHitsSaturating(std::int32_t* grid, const std::int32_t* hits, std::ptrdiff_t count,
                                 std::int32_t largest)
{
    for (std::ptrdiff_t i = 0; i < count; ++i)
        largest = std::max(largest, AddHit(grid[hits[i]]));
    return largest;
}

// The same where no cell can reach the limit: a bare increment, the maximum found later.
void ApplyHits(std::int32_t* grid, const std::int32_t* hits, std::ptrdiff_t count)
{
    for (std::ptrdiff_t i = 0; i < count; ++i)
        ++grid[hits[i]];
}

// A group of ChainCount segments run by one thread. The first segment of the first group starts
// from the true point; every other one from a guess that verification checks afterwards.
struct SegmentGroup {
    Walker walkers[ChainCount];
    simd::DoublePair guesses[ChainCount];
    std::int32_t* hits;  // walker c's buffer starts at c * ChainCapacity
    const PassContext* pass;
    std::int32_t warmUp;
    std::int32_t stride;
    bool startsExact;
    PendingHits* pending;  // the previous pass's hits, added while this group walks

    void Run()
    {
        if (pass->staysInside)
            Run<HitMode::Inside>();
        else
            Run<HitMode::Checked>();
    }

    template <HitMode Mode>
    void Run()
    {
        if (startsExact)
            RunInterleaved<Mode, HitMode::None>(walkers, hits, *pass, warmUp);
        else
            RunInterleaved<HitMode::None, HitMode::None>(walkers, hits, *pass, warmUp);
        for (int c = 0; c < ChainCount; ++c)
            guesses[c] = walkers[c].point;
        RunInterleaved<Mode, Mode>(walkers, hits, *pass, stride, pending);
    }
};

class FastSweep {
public:
    FastSweep(TChaosModel& model, std::uint64_t& randomState, int threads)
        : model_(model), randomState_(randomState), hitBuffer_((MaxGroups + 1) * ChainCount * ChainCapacity)
    {
        vertices_ = ChoosableVertices(model);
        // With no vertex every move goes towards slot 0 and nothing is drawn; the loop still
        // steps a generator (as for one vertex, whose choice is always slot 0) and the true state
        // is simply left untouched.
        draws_ = vertices_ > 0;
        verticesInside_ = true;
        for (std::int32_t k = 0; k < std::max(vertices_, 1); ++k) {
            table_.xy[2 * k] = static_cast<double>(model.VertexX[k]);
            table_.xy[2 * k + 1] = static_cast<double>(model.VertexY[k]);
            verticesInside_ = verticesInside_ && model.VertexX[k] >= 0 && model.VertexX[k] < PictureSize &&
                              model.VertexY[k] >= 0 && model.VertexY[k] < PictureSize;
        }
        maxGroups_ = std::clamp(threads, 1, MaxGroups);

        // Bare increments need two facts: MaxHits bounds every cell (so that a scan of the grid at
        // the end finds the MaxHits the plain sweep would have raised), and no cell can pass the
        // 32-bit limit, which `headroom_` tracks pass by pass.
        std::int32_t largest = LargestCell();
        if (largest <= model.MaxHits)
            headroom_ = std::int64_t{CellLimit} - largest;
    }

    // Settles MaxHits when hits were added without looking at the counts.
    ~FastSweep()
    {
        pending_.Finish();
        if (scanForMaximum_) {
            std::int32_t largest = LargestCell();
            if (largest > model_.MaxHits)
                model_.MaxHits = largest;
        }
    }

    void RunPass()
    {
        std::int32_t idle = IdleIterations(model_.IterationCount);
        model_.IterationCount += IterationsPerPass;
        std::int32_t counted = IterationsPerPass - idle;
        if (counted == 0)
            return;

        const PassContext pass{table_.xy, FastRemainder(static_cast<std::uint32_t>(std::max(vertices_, 1))),
                               simd::Both(model_.DistanceMultiplier),
                               PassStaysInside(model_.DistanceMultiplier, verticesInside_, model_.WalkX, model_.WalkY)};
        const std::uint64_t startState = randomState_;
        const simd::DoublePair startPoint = simd::Pair(model_.WalkX, model_.WalkY);
        bareIncrements_ = headroom_ >= counted;
        if (bareIncrements_) {
            headroom_ -= counted;
            scanForMaximum_ = true;
        } else {
            // A saturating addition must see every earlier hit.
            pending_.Finish();
            headroom_ = 0;
        }
        largest_ = 0;

        std::int32_t warmUp = WarmUpSteps(model_.DistanceMultiplier, vertices_);
        int groups = 0;
        for (int g = maxGroups_; g >= 1 && groups == 0; --g) {
            if (warmUp > 0 && static_cast<std::int64_t>(g * ChainCount - 1) * warmUp * 2 <= counted)
                groups = g;
        }
        Walker walker{startState, startPoint, 0};
        if (groups == 0) {
            RunExact(walker, pass, counted);
        } else {
            walker = RunSegmented(pass, startState, startPoint, counted, warmUp, groups);
        }

        if (largest_ > model_.MaxHits)
            model_.MaxHits = largest_;
        model_.WalkX = simd::Low(walker.point);
        model_.WalkY = simd::High(walker.point);
        if (draws_)
            randomState_ = RandomStateAfter(startState, static_cast<std::uint64_t>(counted));
    }

private:
    static constexpr int MaxGroups = 2;
    // Bounds of the calling thread's share of a pass shared with the helper, in per mille. Past the
    // upper one for a few passes in a row the helper is not worth its hand-over.
    static constexpr std::int64_t LeastCallerShare = 300;
    static constexpr std::int64_t MostCallerShare = 900;

    // Shares the next pass so that both threads would have finished this one together. The
    // caller's time includes verifying and adding the hits; the helper's core may be shared with
    // other work, so its speed is measured, not assumed.
    void Rebalance(const std::int32_t (&strides)[MaxGroups], std::chrono::steady_clock::duration own,
                   std::chrono::steady_clock::duration helper)
    {
        const double ownSeconds = std::chrono::duration<double>(own).count();
        const double helperSeconds = std::chrono::duration<double>(helper).count();
        if (!(ownSeconds > 0.0 && helperSeconds > 0.0 && strides[0] > 0 && strides[1] > 0))
            return;
        const double ownRate = strides[0] / ownSeconds;
        const double helperRate = strides[1] / helperSeconds;
        const double balanced = 1000.0 * ownRate / (ownRate + helperRate);
        // Half way there each pass, so that one disturbed pass does not swing the split.
        callerShare_ = std::clamp<std::int64_t>(static_cast<std::int64_t>((callerShare_ + balanced) / 2),
                                                LeastCallerShare, MostCallerShare);
        slowHelperPasses_ = balanced > MostCallerShare ? slowHelperPasses_ + 1 : 0;
        if (slowHelperPasses_ >= 3)
            maxGroups_ = 1;
    }

    std::int32_t LargestCell() const { return *std::max_element(model_.HitGrid.begin(), model_.HitGrid.end()); }

    void Apply(const std::int32_t* hits, std::ptrdiff_t count)
    {
        if (bareIncrements_)
            ApplyHits(model_.HitGrid.data(), hits, count);
        else
            largest_ = ApplyHitsSaturating(model_.HitGrid.data(), hits, count, largest_);
    }

    // A group's verified buffers. Bare increments commute, so the four buffers are added in turn,
    // one hit of each: consecutive hits of one walk often fall on the same or neighbouring cells,
    // and the other buffers' increments fill the wait for the previous one.
    void ApplyGroup(const SegmentGroup& group)
    {
        if (!bareIncrements_) {
            for (int c = 0; c < ChainCount; ++c)
                Apply(group.hits + c * ChainCapacity, group.walkers[c].hitCount);
            return;
        }
        PendingHits hits;
        hits.grid = model_.HitGrid.data();
        hits.hits = group.hits;
        for (int c = 0; c < ChainCount; ++c)
            hits.counts[c] = group.walkers[c].hitCount;
        if (group.pending) {
            // The calling thread's group: its hits wait for the next pass's walk, in the other
            // of its two buffer areas.
            *group.pending = hits;
            group0Area_ = MaxGroups - group0Area_;
        } else {
            hits.Finish();
        }
    }

    // The true walk, one step after the other, from `walker` on.
    // Its buffer is the helper's area, which is free by then: the calling thread's areas may hold
    // pending hits.
    void RunExact(Walker& walker, const PassContext& pass, std::int32_t steps)
    {
        std::int32_t* hits = hitBuffer_.data() + ChainCount * ChainCapacity;
        walker.hitCount = 0;
        RunSequential(walker, hits, pass, steps);
        Apply(hits, walker.hitCount);
    }

    // Segment s of the pass starts at iteration first(s); segment 0 from the true point, every
    // other one from the pass's start point as its guess, warming up for warmUp steps before it
    // keeps the hits of its group's stride of iterations. The kept ranges tile [0, covered); the
    // few iterations beyond run in one piece at the end.
    Walker RunSegmented(const PassContext& pass, std::uint64_t startState, simd::DoublePair startPoint,
                        std::int32_t counted, std::int32_t warmUp, int groupCount)
    {
        if (groupCount > 1 && !helper_) {
            try {
                helper_ = std::make_unique<HelperThread>();
            } catch (const std::system_error&) {
                // No second thread to be had: this sweep runs on one.
                maxGroups_ = 1;
                groupCount = 1;
            }
        }
        const std::int64_t spread = counted - warmUp;
        std::int32_t strides[MaxGroups] = {};
        std::int64_t firsts[MaxGroups] = {};
        if (groupCount == 1) {
            strides[0] = static_cast<std::int32_t>(spread / ChainCount);
        } else {
            strides[0] = static_cast<std::int32_t>(spread * callerShare_ / 1000 / ChainCount);
            strides[1] = static_cast<std::int32_t>((spread - std::int64_t{ChainCount} * strides[0]) / ChainCount);
            firsts[1] = std::int64_t{ChainCount} * strides[0];
        }

        SegmentGroup groups[MaxGroups];
        for (int g = 0; g < groupCount; ++g) {
            SegmentGroup& group = groups[g];
            const int area = g == 0 ? group0Area_ : g;
            group.hits = hitBuffer_.data() + static_cast<std::size_t>(area) * ChainCount * ChainCapacity;
            group.pending = g == 0 && bareIncrements_ ? &pending_ : nullptr;
            group.pass = &pass;
            group.warmUp = warmUp;
            group.stride = strides[g];
            group.startsExact = g == 0;
            for (int c = 0; c < ChainCount; ++c) {
                std::uint64_t first = static_cast<std::uint64_t>(firsts[g] + std::int64_t{c} * strides[g]);
                group.walkers[c] = Walker{RandomStateAfter(startState, first), startPoint, 0};
            }
        }

        // Segment 0 is exact; each later one is exact if its guess met the true point. The first
        // group is checked and added while the helper may still be walking the second.
        simd::DoublePair truth = startPoint;
        auto verifyAndApply = [&](SegmentGroup& group, std::int64_t first) {
            for (int c = 0; c < ChainCount; ++c) {
                Walker& walker = group.walkers[c];
                std::int32_t* hits = group.hits + c * ChainCapacity;
                bool exact = group.startsExact && c == 0;
                if (!exact && !SameBits(group.guesses[c], truth)) {
                    std::uint64_t kept = static_cast<std::uint64_t>(first + std::int64_t{c} * group.stride + warmUp);
                    walker = Walker{RandomStateAfter(startState, kept), truth, 0};
                    RunSequential(walker, hits, pass, group.stride);
                }
                truth = walker.point;
            }
            ApplyGroup(group);
        };
        if (groupCount > 1) {
            std::chrono::steady_clock::time_point helperDone;
            auto helperShare = [&groups, &helperDone] {
                groups[1].Run();
                helperDone = std::chrono::steady_clock::now();
            };
            helper_->Offer(helperShare);
            const auto start = std::chrono::steady_clock::now();
            groups[0].Run();
            pending_.Finish();
            verifyAndApply(groups[0], firsts[0]);
            const auto ownDone = std::chrono::steady_clock::now();
            helper_->Finish();
            Rebalance(strides, ownDone - start, helperDone - start);
            verifyAndApply(groups[1], firsts[1]);
        } else {
            groups[0].Run();
            pending_.Finish();
            verifyAndApply(groups[0], firsts[0]);
        }

        const std::int64_t covered = warmUp + std::int64_t{ChainCount} * (strides[0] + strides[1]);
        Walker tail{RandomStateAfter(startState, static_cast<std::uint64_t>(covered)), truth, 0};
        RunExact(tail, pass, static_cast<std::int32_t>(counted - covered));
        return tail;
    }

    TChaosModel& model_;
    std::uint64_t& randomState_;
    // Areas of ChainCount buffers: 0 and MaxGroups take turns for the calling thread's group, so that
    // one can fill while the other's hits are added; 1 is the helper's, and the whole-pass walk's.
    std::vector<std::int32_t> hitBuffer_;
    int group0Area_ = 0;
    PendingHits pending_;
    VertexTable table_{};
    std::int32_t vertices_ = 0;
    bool verticesInside_ = false;  // every vertex to choose from lies on a pixel of the picture
    bool draws_ = false;
    int maxGroups_ = 1;
    std::int64_t headroom_ = 0;  // hits any one cell can still take without reaching the limit
    bool bareIncrements_ = false;
    bool scanForMaximum_ = false;
    std::int32_t largest_ = 0;        // largest count reached by a saturating addition in this pass
    std::int64_t callerShare_ = 500;  // per mille, see Rebalance
    int slowHelperPasses_ = 0;
    std::unique_ptr<HelperThread> helper_;
};

}  // namespace

void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener, int threads)
{
    {
        // Scoped so that a helper thread is joined, and MaxHits settled, before the final report.
        FastSweep sweep(model, randomState, threads);
        const bool reportProgress = model.DistanceTo != model.DistanceFrom;

        model.DistanceMultiplier = model.DistanceFrom;
        bool running = model.DistanceMultiplier <= model.DistanceTo;
        while (running) {
            sweep.RunPass();
            if (reportProgress)
                listener.SweepProgress(ProgressPercent(model, model.DistanceMultiplier));
            running = NextMultiplier(model);
        }
    }
    listener.SweepFinished(model.MaxHits, model.IterationCount);
}

void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    RunChaosGame(model, randomState, listener, DefaultSweepThreads());
}

int DefaultSweepThreads()
{
    return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

void RunChaosGame(SweepListener& listener)
{
    RunChaosGame(ChaosModel, RandomState, listener);
}
