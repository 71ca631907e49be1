#pragma once
// How the fast sweep's hits reach the grid. Each walker writes the cell indices of its hits to a
// buffer, and verified buffers are added to the grid after the walk. While no cell can reach the
// 32-bit limit this is a bare increment and MaxHits is found once at the end of the sweep; the
// calling thread's buffers are then added during the next pass's walk, on load and store units the
// walk leaves idle. Near the limit every hit is added at once with saturation and compared with
// MaxHits as the plain sweep does.
//
// In a sweep that credits, each hit carries its vertex (VertexCredits::Packed) and every hit that
// raises its cell is credited. A bare increment always raises its cell, so where the grid need not
// be exact after every pass, bare hits go to the credits alone: each cell's count minus its credits
// stays what it was at the start of the sweep, and the grid is worked out from the credits when it
// must be exact (before a pass that saturates, and at the end). A hit then costs a byte increment
// instead of a 32-bit one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "chaos_model.h"
#include "sweep_walker.h"
#include "sweep_wide_walkers.h"
#include "vertex_credits.h"

namespace fast_sweep {

// Where a bare hit goes.
enum class Tally {
    Grid,     // the grid alone; hits are bare cell indices
    Both,     // the grid and the credits
    Credits,  // the credits alone; the grid is worked out from them later
};
template <Tally T>
using TallyKind = std::integral_constant<Tally, T>;

// A verified group's hits of the previous pass, not yet in the grid. The next walker loop adds them
// on the side, one hit of each buffer per round: the walks keep the arithmetic units busy and
// leave the load and store units mostly idle, which the increments then use. Only bare increments
// are deferred, so the order in which hits arrive does not matter.
struct PendingHits {
    std::int32_t* Grid = nullptr;
    const std::int32_t* Hits = nullptr;  // walker c's at c * ChainCapacity; nullptr when none pending
    std::ptrdiff_t Counts[ChainCount] = {};
    std::ptrdiff_t Added = 0;  // hits 0 to Added - 1 of every buffer are in the grid
    Tally Kind = Tally::Grid;
    VertexCredits* Credits = nullptr;     // in a sweep that credits
    std::uint8_t* CreditBytes = nullptr;  // its LowBytes()

    std::ptrdiff_t Common() const { return *std::min_element(Counts, Counts + ChainCount); }
    std::ptrdiff_t Rounds() const { return Hits ? Common() - Added : 0; }

    // One bare increment, where Kind says.
    template <Tally T>
    [[gnu::always_inline]] void AddOne(std::int32_t hit)
    {
        if constexpr (T == Tally::Grid) {
            ++Grid[hit];
        } else {
            if constexpr (T == Tally::Both)
                ++Grid[hit & VertexCredits::CellMask];
            if (++CreditBytes[hit] == 0) [[unlikely]]
                Credits->Carry(hit);
        }
    }

    template <Tally T>
    [[gnu::always_inline]] void AddRound(std::ptrdiff_t i)
    {
        static_assert(ChainCount == 4, "a round names its four buffers");
        AddOne<T>(Hits[i]);
        AddOne<T>(Hits[ChainCapacity + i]);
        AddOne<T>(Hits[2 * ChainCapacity + i]);
        AddOne<T>(Hits[3 * ChainCapacity + i]);
    }

    // Adds every hit not yet added; nothing is pending afterwards.
    void AddRest();
};

// The hit buffers and the grid's side of a sweep: per pass, whether hits go in as bare increments
// or with saturation; at the end, MaxHits.
//
// Where nothing credits and no pass needs the grid whole, the helper thread's hits go to a grid of
// its own, added by the helper itself during its next walk as the calling thread adds its own;
// the two grids are summed where the grid must be exact. Bare increments commute, so the sum is
// the grid that one thread would have made.
class HitAccumulation {
public:
    // `credits` may be null: then the hits are bare cell indices and nothing is credited.
    // `settlesEachPass`: Settle follows every pass, so the grid goes along with the credits.
    HitAccumulation(TChaosModel& model, VertexCredits* credits, bool settlesEachPass);

    HitAccumulation(const HitAccumulation&) = delete;
    HitAccumulation& operator=(const HitAccumulation&) = delete;

    // Chooses how the hits of a pass of `counted` counted iterations are added.
    void BeginPass(std::int32_t counted);

    // Buffers for ChainCount walkers, walker c's at c * ChainCapacity. The calling thread's may still
    // hold the previous pass's pending hits in its other area; the helper's are free whenever a walk
    // starts, and serve the whole-pass walk too.
    std::int32_t* CallerBuffers() { return Area(callerArea_); }
    std::int32_t* HelperBuffers() { return Area(helperArea_); }

    // The pending hits for the calling thread's walk to add on the side, or nullptr where this
    // pass adds with saturation (which must see every earlier hit first).
    PendingHits* Pending() { return bare_ ? &pending_ : nullptr; }
    // The same for the helper's walk, into the helper's own grid; nullptr where the calling thread
    // adds the helper's hits.
    PendingHits* HelperPending() { return bare_ && helperGridded_ ? &helperPending_ : nullptr; }
    // Adds the helper's pending hits to its grid: by whichever thread runs the helper's share,
    // after its walk, or by the calling thread while the helper has no share.
    void AddHelperPending() { helperPending_.AddRest(); }

    // Whether this pass adds bare increments.
    bool Bare() const { return bare_; }
    // The calling thread's (or the helper's) own grid of WideGridCells cells for bare increments
    // (sweep_wide_walkers.h), summed into the model's where the grid must be exact. Made on first
    // use, by the calling thread.
    std::int32_t* OwnGrid(bool helper);
    // Its low bytes for the wide walkers: a cell's count in the own grid is the grid's value plus
    // its low byte; the grid itself only moves when a byte wraps, so that the bytes the increments
    // touch stay in the core's cache.
    std::uint8_t* OwnLowBytes(bool helper);
    // The calling thread's (or the helper's) rows of its last wide walk.
    WidePending& OwnPending(bool helper) { return ownPending_[helper ? 1 : 0]; }

    // One walk's `count` hits.
    void Apply(const std::int32_t* hits, std::ptrdiff_t count);

    // A verified group's buffers, `walkers` saying how many hits each holds. Bare increments wait
    // for the next pass's walk of the thread that made them (the calling thread's, `ownBuffers`,
    // and the helper's where it has its own grid); that thread's next walk then writes to its
    // other area.
    void Apply(const std::int32_t* hits, const Walker (&walkers)[ChainCount], bool ownBuffers);

    // Adds whatever still waits and settles MaxHits: the grid and MaxHits are then the plain
    // sweep's. Settle may come after any pass; Finish comes once, at the end.
    void Settle();
    void Finish();

private:
    // Four areas of ChainCount buffers: 0 and 2 take turns for the calling thread's group, so that
    // one can fill while the other's hits wait, and 1 and 3 for the helper's.
    static constexpr int AreaCount = 4;

    std::int32_t* Area(int area)
    {
        return buffers_.data() + static_cast<std::size_t>(area) * ChainCount * ChainCapacity;
    }
    // Where bare increments go: the grid, and the credits if any.
    PendingHits Target();
    // Where only the credits have been counted, the grid from them.
    void WorkOutGrid();
    // The threads' own grids added into the model's, and emptied if they are used `again`.
    void MergeOwnGrids(bool again);
    std::int32_t LargestCell() const;
    void RaiseMaxHits(std::int32_t largest);

    TChaosModel& model_;
    VertexCredits* credits_;
    Tally tally_;
    // Under Tally::Credits, each cell's count minus its credits (modulo 2^32) at the sweep's start.
    std::vector<std::uint32_t> uncredited_;
    std::vector<std::int32_t> buffers_;
    int callerArea_ = 0;
    int helperArea_ = 1;
    PendingHits pending_;
    bool helperGridded_;                    // the helper's hits go to helperGrid_
    std::vector<std::int32_t> callerGrid_;  // the threads' own grids, made on first use
    std::vector<std::int32_t> helperGrid_;
    std::vector<std::uint8_t> callerLow_;
    std::vector<std::uint8_t> helperLow_;
    WidePending ownPending_[2];
    PendingHits helperPending_;
    std::int64_t headroom_ = 0;  // hits any one cell can still take without reaching the limit
    bool bare_ = false;          // this pass adds bare increments
    bool scanAtFinish_ = false;  // some pass did, so MaxHits is found by a scan of the grid
};

}  // namespace fast_sweep
