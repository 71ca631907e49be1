#include "sweep.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "poster_accumulation.h"
#include "poster_grid.h"
#include "random.h"
#include "simd.h"
#include "sweep_helper_thread.h"
#include "sweep_hit_accumulation.h"
#include "sweep_rules.h"
#include "sweep_segments.h"
#include "sweep_vertex_list.h"
#include "sweep_walker.h"
#include "sweep_wide_walkers.h"
#include "vertex_credits.h"

// The fast sweep gives bit for bit the result of RunChaosGameStraightforward. The ideas, one file
// each:
//
// 1. The walker (sweep_walker.h): everything the plain loop keeps in the model (point, generator)
//    lives in registers, the vertex choice uses a multiply-shift instead of a division, and the
//    bounds test and the hit are branch-free. A pass whose multiplier is at most 1, with its start
//    point and every vertex inside the picture, cannot leave it, so its steps record their cells
//    without the bounds test.
//
// 2. Segments (sweep_segments.h): where the multiplier contracts, a walker started from a guess a
//    few hundred steps early arrives on the true walk to the last bit, so several segments of one
//    pass run side by side; every join is checked afterwards and a segment that missed is walked
//    again.
//
// 3. Hit accumulation (sweep_hit_accumulation.h): the walkers write cell indices to buffers,
//    added to the grid after verification, as bare increments while no cell can reach the 32-bit
//    limit (the calling thread's during the next pass's walk) and with saturation near it. A sweep
//    that credits (vertex_credits.h) packs each hit's vertex with its cell and credits the hit
//    where it is added.
//
// 4. The helper thread (sweep_helper_thread.h): a second core walks one group of segments; the
//    calling thread takes it back when the helper has not started it, so the result never depends
//    on timing. Where the grid need not be whole after each pass, each thread adds its own hits,
//    into a grid of its own.
//
// 5. Restricting rules (sweep_vertex_list.h): with redraws a segment's place in the generator's
//    sequence depends on every earlier choice, so the pass's choices are made first, several
//    stretches side by side (on both threads where there are two), and the walkers read them
//    instead of drawing. Rule Any keeps the drawing walkers; only the last two choices are worked
//    out after the pass.
//
// 6. Wide walkers (sweep_wide_walkers.h): on a processor with AVX-512, sixteen walkers per group in
//    vector registers, eight to an instruction, for the passes that draw, credit nothing and choose
//    from at most sixteen vertices.
// 7. Posters (poster_accumulation.h): the walkers write poster cells, from which the picture's
//    cells follow exactly; the poster's hits are counted tile by tile, in the cache.
//
// This file puts them together: per pass, the plan of its segments, the walk, the verification.

namespace {

using namespace fast_sweep;

class FastSweep {
public:
    // `credits` may be null: then nothing is credited. `settlesEachPass`: SettlePass follows
    // every pass.
    // `poster` may be null; else its factor must fit (PosterAccumulation::Fits).
    FastSweep(TChaosModel& model, std::uint64_t& randomState, int threads, VertexCredits* credits, bool settlesEachPass,
              PosterGrid* poster = nullptr)
        : model_(model),
          randomState_(randomState),
          hits_(model, credits, settlesEachPass),
          credited_(credits != nullptr)
    {
        vertices_ = ChoosableVertices(model);
        if (credits)
            credits->Reserve(std::max(vertices_, 1));  // with no vertex every move goes to slot 0
        // With no vertex every move goes towards slot 0 and nothing is drawn; the loop still
        // steps a generator (as for one vertex, whose choice is always slot 0) and the true state
        // is simply left untouched.
        draws_ = vertices_ > 0;
        verticesInside_ = true;
        for (std::int32_t k = 0; k < std::max(vertices_, 1); ++k) {
            table_.XY[2 * k] = static_cast<double>(model.VertexX[k]);
            table_.XY[2 * k + 1] = static_cast<double>(model.VertexY[k]);
            verticesInside_ = verticesInside_ && model.VertexX[k] >= 0 && model.VertexX[k] < PictureSize &&
                              model.VertexY[k] >= 0 && model.VertexY[k] < PictureSize;
        }
        maxGroups_ = std::clamp(threads, 1, MaxGroups);
        wide_ = WideWalkersAvailable() && !credits && !poster && !settlesEachPass &&
                std::max(vertices_, 1) <= WideVertexLimit && !VertexRuleRestricts(model.Rule, vertices_);
        if (poster) {
            poster_ = std::make_unique<PosterAccumulation>(*poster, credited_);
            posterScale_ = simd::Both(static_cast<double>(poster->Factor()));
        }
        if (VertexRuleRestricts(model.Rule, vertices_))
            list_ =
                std::make_unique<VertexList>(model.Rule, vertices_, VertexList::DrawsPerChoice(model.Rule, vertices_));
    }

    // The pass at the model's DistanceMultiplier.
    void RunPass()
    {
        std::int32_t idle = IdleIterations(model_.IterationCount);
        model_.IterationCount += IterationsPerPass;
        std::int32_t counted = IterationsPerPass - idle;
        if (counted == 0)
            return;

        const std::uint64_t startState = randomState_;
        const std::uint8_t* listed = nullptr;
        if (list_) {
            HelperThread* helper = maxGroups_ >= 2 && StartHelper() ? helper_.get() : nullptr;
            listed = list_->Make(counted, randomState_, model_.LastVertex, model_.VertexBeforeLast, helper);
        }
        const PassContext pass{table_.XY,
                               FastRemainder(static_cast<std::uint32_t>(std::max(vertices_, 1))),
                               simd::Both(model_.DistanceMultiplier),
                               PassStaysInside(model_.DistanceMultiplier, verticesInside_, model_.WalkX, model_.WalkY),
                               listed,
                               credited_,
                               poster_ != nullptr,
                               posterScale_};
        const Walker start{listed ? 0 : startState, simd::Pair(model_.WalkX, model_.WalkY), 0};
        hits_.BeginPass(counted);

        const std::int32_t warmUp = WarmUpSteps(model_.DistanceMultiplier, vertices_);
        const int groups = GroupsWorthRunning(counted, warmUp, maxGroups_);
        const int wideGroups = wide_ && hits_.Bare() ? WideGroupsWorthRunning(counted, warmUp, maxGroups_) : 0;
        const bool wide = wideGroups > 0 && wideGroups >= groups;
        if (wide || groups < 2)
            hits_.AddHelperPending();
        Walker end = start;
        if (wide)
            end = RunWide(pass, start, counted, warmUp, wideGroups);
        else if (groups == 0)
            RunExact(end, pass, counted);
        else
            end = RunSegmented(pass, start, counted, warmUp, groups);

        model_.WalkX = simd::Low(end.Point);
        model_.WalkY = simd::High(end.Point);
        if (!listed) {
            KeepLastChoices(startState, counted);
            if (draws_)
                randomState_ = RandomStateAfter(startState, static_cast<std::uint64_t>(counted));
        }
    }

    // Adds the hits still waiting and settles MaxHits, so that the model is the plain sweep's.
    void SettlePass() { hits_.Settle(); }

    // Ends the helper thread and settles the grid and MaxHits.
    void Finish()
    {
        helper_.reset();
        hits_.Finish();
        if (poster_)
            poster_->Finish();
    }

private:
    // Bounds of the calling thread's share of a pass shared with the helper, in per mille. Past the
    // upper one for a few passes in a row the helper is not worth its hand-over.
    static constexpr std::int64_t LeastCallerShare = 300;
    static constexpr std::int64_t MostCallerShare = 900;

    using Clock = std::chrono::steady_clock;

    // The last two vertices chosen, where the walkers drew `counted` times from `startState`.
    void KeepLastChoices(std::uint64_t startState, std::int32_t counted)
    {
        auto choiceAfter = [this, startState](std::int32_t draws) {
            if (!draws_)
                return 0;  // no vertex: every move goes to slot 0 without a draw
            std::uint64_t state = RandomStateAfter(startState, static_cast<std::uint64_t>(draws - 1));
            return RandomBelow(state, vertices_);
        };
        model_.VertexBeforeLast = counted >= 2 ? choiceAfter(counted - 1) : model_.LastVertex;
        model_.LastVertex = choiceAfter(counted);
    }

    // The true walk, one step after the other, from `walker` on.
    void RunExact(Walker& walker, const PassContext& pass, std::int32_t steps)
    {
        std::int32_t* hits = hits_.HelperBuffers();
        walker.HitCount = 0;
        RunSequential(walker, hits, pass, steps);
        if (poster_)
            poster_->Take(hits, walker.HitCount);
        hits_.Apply(hits, walker.HitCount);
    }

    Walker RunSegmented(const PassContext& pass, const Walker& start, std::int32_t counted, std::int32_t warmUp,
                        int groupCount)
    {
        SegmentGroup groups[MaxGroups];
        const SegmentPlan plan = Plan(groups, pass, start, counted, warmUp, groupCount);
        simd::DoublePair truth = start.Point;
        Run(plan, groups, truth);
        Walker tail{StateAfter(pass, start.State, static_cast<std::uint64_t>(plan.Covered())), truth, 0};
        RunExact(tail, pass, static_cast<std::int32_t>(counted - plan.Covered()));
        return tail;
    }

    // The same with the wide walkers (sweep_wide_walkers.h).
    Walker RunWide(const PassContext& pass, const Walker& start, std::int32_t counted, std::int32_t warmUp,
                   int groupCount)
    {
        if (groupCount > 1 && !StartHelper())
            groupCount = 1;
        const WidePlan plan = PlanWide(counted, warmUp, groupCount, callerShare_);
        // Written before they are read: no need to clear them.
        if (!wideLead_)
            wideLead_ = std::make_unique_for_overwrite<std::int32_t[]>(IterationsPerPass);
        // Each thread's rows in two buffers, one filling while the other's wait to be added.
        auto rows = [this](int g) {
            std::unique_ptr<std::int32_t[]>& buffer = wideRows_[g][wideTurns_[g]];
            if (!buffer)
                buffer = std::make_unique_for_overwrite<std::int32_t[]>(std::size_t{WideRowCapacity} * WideLanes);
            wideTurns_[g] = 1 - wideTurns_[g];
            return buffer.get();
        };
        WideGroup(&groups)[MaxGroups] = wideGroups_;
        groups[0].Prepare(plan, 0, pass, start, rows(0), wideLead_.get(), hits_.OwnGrid(false),
                          hits_.OwnLowBytes(false), &hits_.OwnPending(false));
        simd::DoublePair truth = start.Point;
        if (plan.Groups == 1) {
            groups[0].Run();
            groups[0].Verify(truth);
        } else {
            groups[1].Prepare(plan, 1, pass, start, rows(1), nullptr, hits_.OwnGrid(true), hits_.OwnLowBytes(true),
                              &hits_.OwnPending(true));
            Clock::time_point helperDone;
            auto helperShare = [&groups, &helperDone] {
                groups[1].Run();
                helperDone = Clock::now();
            };
            helper_->Offer(helperShare);
            const Clock::time_point begin = Clock::now();
            groups[0].Run();
            groups[0].Verify(truth);
            const Clock::time_point ownDone = Clock::now();
            helper_->Finish();
            Rebalance(plan.Strides, ownDone - begin, helperDone - begin);
            groups[1].Verify(truth);
        }
        Walker tail{StateAfter(pass, start.State, static_cast<std::uint64_t>(plan.Covered())), truth, 0};
        RunExact(tail, pass, static_cast<std::int32_t>(counted - plan.Covered()));
        return tail;
    }

    // Where the segments lie, and their groups ready to walk.
    SegmentPlan Plan(SegmentGroup (&groups)[MaxGroups], const PassContext& pass, const Walker& start,
                     std::int32_t counted, std::int32_t warmUp, int groupCount)
    {
        if (groupCount > 1 && !StartHelper())
            groupCount = 1;
        const SegmentPlan plan = PlanSegments(counted, warmUp, groupCount, callerShare_);
        groups[0].Prepare(plan, 0, pass, start, hits_.CallerBuffers(), hits_.Pending());
        if (groupCount > 1)
            groups[1].Prepare(plan, 1, pass, start, hits_.HelperBuffers(), hits_.HelperPending());
        return plan;
    }

    // The groups' walks, each group verified and added as soon as it is walked: the calling
    // thread's while the helper may still be walking its own. `truth` becomes the true point after
    // the last segment.
    void Run(const SegmentPlan& plan, SegmentGroup (&groups)[MaxGroups], simd::DoublePair& truth)
    {
        if (plan.Groups == 1) {
            groups[0].Run();
            Verify(groups[0], truth, true);
            return;
        }
        Clock::time_point helperDone;
        auto helperShare = [this, &groups, &helperDone] {
            groups[1].Run();
            hits_.AddHelperPending();
            helperDone = Clock::now();
        };
        helper_->Offer(helperShare);
        const Clock::time_point start = Clock::now();
        groups[0].Run();
        Verify(groups[0], truth, true);
        const Clock::time_point ownDone = Clock::now();
        helper_->Finish();
        Rebalance(plan.Strides, ownDone - start, helperDone - start);
        Verify(groups[1], truth, false);
    }

    // Checks a walked group against the true walk, then adds its hits. Segment 0 is exact; each
    // later one is exact once verified.
    void Verify(SegmentGroup& group, simd::DoublePair& truth, bool ownBuffers)
    {
        group.Verify(truth);
        if (poster_) {
            for (int c = 0; c < ChainCount; ++c)
                poster_->Take(group.Hits + c * ChainCapacity, group.Walkers[c].HitCount);
        }
        hits_.Apply(group.Hits, group.Walkers, ownBuffers);
    }

    // Whether the helper thread runs, started on first need.
    bool StartHelper()
    {
        if (helper_)
            return true;
        try {
            helper_ = std::make_unique<HelperThread>();
            return true;
        } catch (const std::system_error&) {
            // No second thread to be had: this sweep runs on one.
            maxGroups_ = 1;
            return false;
        }
    }

    // Shares the next pass so that both threads would have finished this one together. The
    // caller's time includes verifying and adding the hits; the helper's core may be shared with
    // other work, so its speed is measured, not assumed.
    void Rebalance(const std::int32_t (&strides)[MaxGroups], Clock::duration own, Clock::duration helper)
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

    TChaosModel& model_;
    std::uint64_t& randomState_;
    HitAccumulation hits_;
    bool credited_;
    VertexTable table_{};
    std::int32_t vertices_ = 0;
    bool verticesInside_ = false;  // every vertex to choose from lies on a pixel of the picture
    bool draws_ = false;
    int maxGroups_ = 1;
    std::int64_t callerShare_ = 500;  // per mille, see Rebalance
    int slowHelperPasses_ = 0;
    std::unique_ptr<HelperThread> helper_;
    std::unique_ptr<VertexList> list_;  // under a rule that restricts the choice
    bool wide_ = false;                 // the wide walkers take the passes they suit
    WideGroup wideGroups_[MaxGroups];
    std::unique_ptr<std::int32_t[]> wideRows_[MaxGroups][2];
    int wideTurns_[MaxGroups] = {};
    std::unique_ptr<std::int32_t[]> wideLead_;
    std::unique_ptr<PosterAccumulation> poster_;
    simd::DoublePair posterScale_{};
};

}  // namespace

namespace {

// A pass of quality Q runs as Q passes of IterationsPerPass at the same multiplier: the walk goes
// on from one to the next exactly as through one long pass.
void Sweep(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener, int threads, VertexCredits* credits,
           std::int32_t quality = 1, PosterGrid* poster = nullptr)
{
    const bool eachPass = listener.WantsEachPass();
    FastSweep sweep(model, randomState, threads, credits, eachPass, poster);
    if (eachPass) {
        SweepPasses(model, listener, [&] {
            for (std::int32_t q = 0; q < quality; ++q)
                sweep.RunPass();
            sweep.SettlePass();
            listener.PassFinished(model);
        });
    } else if (quality == 1) {
        SweepPasses(model, listener, [&sweep] { sweep.RunPass(); });
    } else {
        SweepPasses(model, listener, [&sweep, quality] {
            for (std::int32_t q = 0; q < quality; ++q)
                sweep.RunPass();
        });
    }
    sweep.Finish();
    listener.SweepFinished(model.MaxHits, model.IterationCount);
}

}  // namespace

void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener, int threads)
{
    Sweep(model, randomState, listener, threads, nullptr);
}

void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener, int threads,
                  VertexCredits& credits)
{
    Sweep(model, randomState, listener, threads, &credits);
}

void RunChaosGameAtQuality(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener, int threads,
                           std::int32_t quality, VertexCredits* credits, PosterGrid* poster)
{
    quality = std::clamp(quality, 1, MostQuality);
    // K = 16's cells do not fit the walkers' hits, and colour sums need each poster hit's vertex at
    // the poster cell: both are counted one iteration at a time.
    if (poster && (!PosterAccumulation::Fits(poster->Factor()) || poster->KeepsColorSums())) {
        RunChaosGameAtQualityStraightforward(model, randomState, listener, quality, credits, poster);
        return;
    }
    Sweep(model, randomState, listener, threads, credits, quality, poster);
}

std::uint64_t PosterSweepBytes(std::int32_t factor)
{
    return PosterAccumulation::Fits(factor) ? PosterAccumulation::BucketBytes(factor) : 0;
}

void RunChaosGameAtQuality(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener,
                           std::int32_t quality, VertexCredits& credits, PosterGrid* poster)
{
    RunChaosGameAtQuality(model, randomState, listener, DefaultSweepThreads(), quality, &credits, poster);
}

void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    RunChaosGame(model, randomState, listener, DefaultSweepThreads());
}

int DefaultSweepThreads()
{
    return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}
