#include "sweep_hit_accumulation.h"

#include <utility>

namespace fast_sweep {

namespace {

// Raises the cells listed in `hits` by one each, saturating, and returns the largest new count
// (at least `largest`). Credited hits carry their vertex; only a hit that raises its cell is
// credited.
template <bool Credited>
std::int32_t AddSaturating(std::int32_t* grid, VertexCredits* credits, const std::int32_t* hits, std::ptrdiff_t count,
                           std::int32_t largest)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        if constexpr (Credited) {
            std::int32_t& cell = grid[hits[i] & VertexCredits::CellMask];
            if (cell != CellLimit)
                credits->AddPacked(hits[i]);
            largest = std::max(largest, AddHit(cell));
        } else {
            largest = std::max(largest, AddHit(grid[hits[i]]));
        }
    }
    return largest;
}

// Calls run(TallyKind<...>{}) for the target's Tally.
template <class Run>
void ForTally(Tally tally, Run&& run)
{
    switch (tally) {
    case Tally::Grid:
        run(TallyKind<Tally::Grid>{});
        break;
    case Tally::Both:
        run(TallyKind<Tally::Both>{});
        break;
    case Tally::Credits:
        run(TallyKind<Tally::Credits>{});
        break;
    }
}

// The same where no cell can reach the limit: a bare increment, the maximum found later.
void AddBare(PendingHits& target, const std::int32_t* hits, std::ptrdiff_t count)
{
    ForTally(target.Kind, [&]<Tally T>(TallyKind<T>) {
        for (std::ptrdiff_t i = 0; i < count; ++i)
            target.AddOne<T>(hits[i]);
    });
}

}  // namespace

void PendingHits::AddRest()
{
    if (!Hits)
        return;
    const std::ptrdiff_t common = Common();
    ForTally(Kind, [this, common]<Tally T>(TallyKind<T>) {
        for (std::ptrdiff_t i = Added; i < common; ++i)
            AddRound<T>(i);
    });
    for (int c = 0; c < ChainCount; ++c)
        AddBare(*this, Hits + c * ChainCapacity + common, Counts[c] - common);
    Hits = nullptr;
}

HitAccumulation::HitAccumulation(TChaosModel& model, VertexCredits* credits, bool settlesEachPass)
    : model_(model),
      credits_(credits),
      tally_(!credits          ? Tally::Grid
             : settlesEachPass ? Tally::Both
                               : Tally::Credits),
      buffers_(AreaCount * ChainCount * ChainCapacity),
      helperGridded_(tally_ == Tally::Grid && !settlesEachPass)
{
    if (tally_ == Tally::Credits) {
        uncredited_.assign(CellCount, 0);
        credits_->AddTotals(uncredited_.data());
        for (std::int32_t cell = 0; cell < CellCount; ++cell)
            uncredited_[cell] = static_cast<std::uint32_t>(model.HitGrid[cell]) - uncredited_[cell];
    }
    // Bare increments need two facts: MaxHits bounds every cell (so that a scan of the grid at the
    // end finds the MaxHits the plain sweep would have raised), and no cell can pass the 32-bit
    // limit, which `headroom_` tracks pass by pass.
    std::int32_t largest = LargestCell();
    if (largest <= model.MaxHits)
        headroom_ = std::int64_t{CellLimit} - largest;
}

void HitAccumulation::BeginPass(std::int32_t counted)
{
    bare_ = headroom_ >= counted;
    if (bare_) {
        headroom_ -= counted;
        scanAtFinish_ = true;
    } else {
        // A saturating addition must see every earlier hit, in the grid itself; no later pass
        // adds bare increments.
        pending_.AddRest();
        MergeOwnGrids(true);
        WorkOutGrid();
        if (tally_ == Tally::Credits)
            tally_ = Tally::Both;
        headroom_ = 0;
    }
}

void HitAccumulation::Apply(const std::int32_t* hits, std::ptrdiff_t count)
{
    if (bare_) {
        PendingHits target = Target();
        AddBare(target, hits, count);
    } else if (credits_) {
        RaiseMaxHits(AddSaturating<true>(model_.HitGrid.data(), credits_, hits, count, 0));
    } else {
        RaiseMaxHits(AddSaturating<false>(model_.HitGrid.data(), nullptr, hits, count, 0));
    }
}

PendingHits HitAccumulation::Target()
{
    PendingHits target;
    target.Grid = model_.HitGrid.data();
    target.Kind = tally_;
    target.Credits = credits_;
    target.CreditBytes = credits_ ? credits_->LowBytes() : nullptr;
    return target;
}

// Bare increments commute, so the four buffers are added in turn, one hit of each: consecutive
// hits of one walk often fall on the same or neighbouring cells, and the other buffers' increments
// fill the wait for the previous one.
void HitAccumulation::Apply(const std::int32_t* hits, const Walker (&walkers)[ChainCount], bool ownBuffers)
{
    if (!bare_) {
        for (int c = 0; c < ChainCount; ++c)
            Apply(hits + c * ChainCapacity, walkers[c].HitCount);
        return;
    }
    PendingHits group = Target();
    group.Hits = hits;
    for (int c = 0; c < ChainCount; ++c)
        group.Counts[c] = walkers[c].HitCount;
    if (ownBuffers) {
        pending_.AddRest();
        pending_ = group;
        callerArea_ = 2 - callerArea_;
    } else if (helperGridded_) {
        helperPending_.AddRest();  // already done by the helper's walk where it had a share
        group.Grid = OwnGrid(true);
        helperPending_ = group;
        helperArea_ = 4 - helperArea_;
    } else {
        group.AddRest();
    }
}

// Counts only grow, and bare passes start with every cell at most MaxHits, so the largest cell is
// the MaxHits the plain sweep has raised to by now.
void HitAccumulation::Settle()
{
    pending_.AddRest();
    MergeOwnGrids(true);
    WorkOutGrid();
    if (scanAtFinish_)
        RaiseMaxHits(LargestCell());
}

void HitAccumulation::Finish()
{
    pending_.AddRest();
    MergeOwnGrids(false);
    WorkOutGrid();
    if (scanAtFinish_) {
        scanAtFinish_ = false;
        RaiseMaxHits(LargestCell());
    }
}

std::int32_t* HitAccumulation::OwnGrid(bool helper)
{
    std::vector<std::int32_t>& grid = helper ? helperGrid_ : callerGrid_;
    if (grid.empty())
        grid.assign(WideGridCells, 0);
    return grid.data();
}

std::uint8_t* HitAccumulation::OwnLowBytes(bool helper)
{
    std::vector<std::uint8_t>& low = helper ? helperLow_ : callerLow_;
    if (low.empty())
        low.assign(WideGridCells, 0);
    return low.data();
}

void HitAccumulation::MergeOwnGrids(bool again)
{
    helperPending_.AddRest();
    for (WidePending& pending : ownPending_)
        pending.AddRest();
    for (std::vector<std::int32_t>* own : {&callerGrid_, &helperGrid_}) {
        if (own->empty())
            continue;
        for (std::int32_t cell = 0; cell < CellCount; ++cell)
            model_.HitGrid[cell] += (*own)[cell];
        if (again)
            std::fill(own->begin(), own->end(), 0);
    }
    for (std::vector<std::uint8_t>* own : {&callerLow_, &helperLow_}) {
        if (own->empty())
            continue;
        for (std::int32_t cell = 0; cell < CellCount; ++cell)
            model_.HitGrid[cell] += (*own)[cell];
        if (again)
            std::fill(own->begin(), own->end(), std::uint8_t{0});
    }
}

void HitAccumulation::WorkOutGrid()
{
    if (tally_ != Tally::Credits)
        return;
    std::vector<std::uint32_t> counts = uncredited_;
    credits_->AddTotals(counts.data());
    for (std::int32_t cell = 0; cell < CellCount; ++cell)
        model_.HitGrid[cell] = static_cast<std::int32_t>(counts[cell]);
}

std::int32_t HitAccumulation::LargestCell() const
{
    return *std::max_element(model_.HitGrid.begin(), model_.HitGrid.end());
}

void HitAccumulation::RaiseMaxHits(std::int32_t largest)
{
    if (largest > model_.MaxHits)
        model_.MaxHits = largest;
}

}  // namespace fast_sweep
