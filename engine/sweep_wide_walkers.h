#pragma once
// Sixteen walkers of one segment group at once, in AVX-512 registers: eight walkers' x in one
// register, their y in another, their generator states in a third, so that one instruction steps
// eight walkers where the pair walkers (sweep_segments.h) step one. Chosen at run time on a
// processor that has AVX-512 (the program itself is built for plain x86-64), for the common case:
// the generator draws (no restricting rule), nothing is credited, the pass adds bare increments,
// and there are at most sixteen vertices, whose coordinates then fit in two registers each. The
// arithmetic is the pair walkers', lane by lane, so the results are bit for bit the same.
//
// Each step stores its sixteen cell indices as one row, a point outside the picture as a cell past
// the picture's; rows are added to a grid of the walking thread's own that has those cells more.
// A group checks the joins between its own walkers after its walk, the join with the group before
// it is checked afterwards, and a walker that missed walks again. The verified rows wait for the
// same thread's next wide walk, which adds them alongside its steps (bare increments commute).

#include <cstdint>

#include "simd.h"
#include "sweep_walker.h"

namespace fast_sweep {

inline constexpr int WideLanes = 16;
inline constexpr std::int32_t WideVertexLimit = 16;
// Where lane c's step outside the picture counts its hit: a cell past the picture's, a cache line
// apart for each lane, so that runs of misses do not wait for each other's increments.
constexpr std::int32_t WideMissCell(int lane)
{
    return CellCount + 64 * lane;
}
inline constexpr std::int32_t WideGridCells = WideMissCell(WideLanes);
// Rows a group's buffer holds: its stride, at most a pass spread over the walkers of one group.
inline constexpr std::int32_t WideRowCapacity = IterationsPerPass / WideLanes + 1;

// Whether the wide walkers run: the processor has AVX-512 (F, DQ and VL) and they are allowed.
bool WideWalkersAvailable();
// Allows or forbids them for the whole process, so that the other walkers are tested on any
// processor; allowed at start.
void AllowWideWalkers(bool allowed);

// How many groups of WideLanes walkers, at most `maxGroups`, a pass is worth cutting into: the
// warm-ups may take at most half of it. 0 when not even one.
int WideGroupsWorthRunning(std::int32_t counted, std::int32_t warmUp, int maxGroups);

// As SegmentPlan, with WideLanes walkers per group.
struct WidePlan {
    int Groups = 0;
    std::int32_t WarmUp = 0;
    std::int32_t Strides[2] = {};
    std::int64_t Firsts[2] = {};

    std::int64_t Covered() const { return WarmUp + std::int64_t{WideLanes} * (Strides[0] + Strides[1]); }
};

WidePlan PlanWide(std::int32_t counted, std::int32_t warmUp, int groups, std::int64_t callerShare);

// A thread's verified rows of its last wide walk, added to its own grid during its next one.
struct WidePending {
    const std::int32_t* Hits = nullptr;
    std::int64_t Count = 0;  // hits 0 to Count - 1
    std::int64_t Added = 0;
    std::int32_t* Grid = nullptr;
    std::uint8_t* Low = nullptr;

    void Add(std::int32_t cell)
    {
        if (++Low[cell] == 0) [[unlikely]]
            Grid[cell] += 256;
    }
    // Adds whatever has not been added; nothing is pending afterwards.
    void AddRest();
};

// One group of WideLanes walkers. Lane c warms up from the pass's start point, starting at
// iteration First + c * Stride, then keeps Stride iterations; in group 0 lane 0 starts on the true
// walk and keeps its warm-up's hits as well.
struct WideGroup {
    std::int32_t* Rows = nullptr;    // row i, lane c at i * WideLanes + c; WideRowCapacity rows
    std::int32_t* Lead = nullptr;    // group 0: lane 0's warm-up hits, one per step
    std::int32_t* Grid = nullptr;    // WideGridCells cells, the walking thread's own
    std::uint8_t* Low = nullptr;     // their low bytes (HitAccumulation::OwnLowBytes)
    WidePending* Pending = nullptr;  // the same thread's rows of its last wide walk
    const PassContext* Pass = nullptr;
    std::uint64_t StartState = 0;
    std::int64_t First = 0;
    std::int32_t WarmUp = 0;
    std::int32_t Stride = 0;
    bool StartsExact = false;
    double StartX = 0.0;
    double StartY = 0.0;
    // Where each lane's kept walk started (its guess, or the point it walked again from) and ended.
    double FromX[WideLanes] = {};
    double FromY[WideLanes] = {};
    double EndX[WideLanes] = {};
    double EndY[WideLanes] = {};

    void Prepare(const WidePlan& plan, int g, const PassContext& pass, const Walker& start, std::int32_t* rows,
                 std::int32_t* lead, std::int32_t* grid, std::uint8_t* low, WidePending* pending);

    // The walk, with the pending rows added alongside, and the joins between its own lanes.
    void Run();

    // Checks the group's first join against `truth`, the true point where the group starts, walking
    // again whatever follows from a miss; `truth` becomes the true point where the group ends. The
    // group's rows are then pending.
    void Verify(simd::DoublePair& truth);

private:
    std::int64_t KeptFirst(int lane) const { return First + std::int64_t{lane} * Stride + WarmUp; }
    // Lane `lane`'s column walked again from `from`.
    void Rewalk(int lane, simd::DoublePair from);
};

}  // namespace fast_sweep
