#pragma once
// A pass of the fast sweep cut into segments that run side by side. For a multiplier d strictly
// between 0 and 2 the move contracts the distance between two points fed the same vertices by
// |1 - d| per step. A walker started from a guessed point a few hundred steps before a segment of
// the pass therefore arrives at the segment start on exactly the double the true walk has there,
// and from then on computes exactly the true points. Several segments of one pass run side by side
// in one loop, so their independent dependency chains overlap in the pipeline. Each join is checked
// bit for bit afterwards; a segment whose guess did not arrive has its hits taken back and is
// recomputed from the true point.

#include <cstdint>

#include "simd.h"
#include "sweep_hit_accumulation.h"
#include "sweep_walker.h"

namespace fast_sweep {

// Groups of ChainCount segments per pass: the calling thread's and the helper thread's.
inline constexpr int MaxGroups = 2;

// Steps a guessed walker needs before its point equals the true one to the last bit, or 0 when
// there is no contraction to rely on.
std::int32_t WarmUpSteps(double multiplier, std::int32_t vertices);

// How many groups, at most `maxGroups`, a pass of `counted` iterations is cut into: the warm-ups of
// the segments that start from a guess may take at most half of it. 0 when not even one group is
// worth its warm-ups: the pass then runs as one walk.
int GroupsWorthRunning(std::int32_t counted, std::int32_t warmUp, int maxGroups);

// Segment c of group g starts at iteration Firsts[g] + c * Strides[g]; segment 0 of group 0 from
// the true point, every other one from the pass's start point as its guess, warming up for WarmUp
// steps before it keeps the hits of its group's stride of iterations. The kept ranges tile
// [0, Covered()); the few iterations beyond run in one piece at the end.
struct SegmentPlan {
    int Groups = 0;
    std::int32_t WarmUp = 0;
    std::int32_t Strides[MaxGroups] = {};
    std::int64_t Firsts[MaxGroups] = {};

    std::int64_t Covered() const { return WarmUp + std::int64_t{ChainCount} * (Strides[0] + Strides[1]); }
};

// The segments of a pass of `counted` iterations in `groups` groups; with two, the calling
// thread's group takes `callerShare` per mille of the iterations.
SegmentPlan PlanSegments(std::int32_t counted, std::int32_t warmUp, int groups, std::int64_t callerShare);

// A group of ChainCount segments run by one thread.
struct SegmentGroup {
    Walker Walkers[ChainCount];
    simd::DoublePair Guesses[ChainCount];  // where each walker's warm-up ended
    std::int32_t* Hits = nullptr;          // walker c's buffer starts at c * ChainCapacity
    const PassContext* Pass = nullptr;
    PendingHits* Pending = nullptr;  // the previous pass's hits, added while this group walks
    std::uint64_t StartState = 0;    // the walkers' State at the pass's start
    std::int64_t First = 0;
    std::int32_t WarmUp = 0;
    std::int32_t Stride = 0;
    bool StartsExact = false;

    // Group g of `plan` at its start, writing its hits to `hits`.
    void Prepare(const SegmentPlan& plan, int g, const PassContext& pass, const Walker& start, std::int32_t* hits,
                 PendingHits* pending);

    // The walk: warm-up, then the kept iterations.
    void Run();

    // Checks each join with the true walk; a segment whose guess did not arrive at `truth` walks
    // again from it. `truth` is the true point where the group starts and becomes the one where it
    // ends.
    void Verify(simd::DoublePair& truth);
};

}  // namespace fast_sweep
