#include "sweep_segments.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "random.h"

namespace fast_sweep {

namespace {

// ChainCount walkers in lockstep. Each walker's state, point and hit count is a plain local whose
// address is never taken, so the compiler keeps them in registers: the stores of hits cannot
// alias them. Walker c writes its hits at c * ChainCapacity from `hits`, an offset that the store
// instruction carries, so no register holds a pointer per walker. The first walker may record
// differently from the others (it alone is exact during the first group's warm-up).
template <HitMode FirstMode, HitMode OtherMode, VertexSource Source, bool Credited, bool Poster>
void RunInterleaved(Walker (&walkers)[ChainCount], std::int32_t* hits, const PassContext& pass, std::int32_t steps,
                    PendingHits* pending = nullptr)
{
    static_assert(ChainCount == 4, "the loop below names its four walkers");
    std::uint64_t state0 = walkers[0].State, state1 = walkers[1].State;
    std::uint64_t state2 = walkers[2].State, state3 = walkers[3].State;
    simd::DoublePair point0 = walkers[0].Point, point1 = walkers[1].Point;
    simd::DoublePair point2 = walkers[2].Point, point3 = walkers[3].Point;
    std::ptrdiff_t count0 = walkers[0].HitCount, count1 = walkers[1].HitCount;
    std::ptrdiff_t count2 = walkers[2].HitCount, count3 = walkers[3].HitCount;
    const PassContext local = pass;
    auto stepAll = [&] {
        Step<FirstMode, Source, Credited, Poster>(state0, point0, count0, hits, local);
        Step<OtherMode, Source, Credited, Poster>(state1, point1, count1, hits + ChainCapacity, local);
        Step<OtherMode, Source, Credited, Poster>(state2, point2, count2, hits + 2 * ChainCapacity, local);
        Step<OtherMode, Source, Credited, Poster>(state3, point3, count3, hits + 3 * ChainCapacity, local);
    };
    std::int32_t i = 0;
    if (pending) {
        PendingHits deferred = *pending;
        const std::int32_t overlapped = static_cast<std::int32_t>(std::min<std::ptrdiff_t>(deferred.Rounds(), steps));
        auto addAlongside = [&]<Tally T>(TallyKind<T>) {
            for (; i < overlapped; ++i) {
                stepAll();
                deferred.AddRound<T>(deferred.Added + i);
            }
        };
        if constexpr (!Credited)
            addAlongside(TallyKind<Tally::Grid>{});
        else if (deferred.Kind == Tally::Credits)
            addAlongside(TallyKind<Tally::Credits>{});
        else
            addAlongside(TallyKind<Tally::Both>{});
        pending->Added += overlapped;
    }
    for (; i < steps; ++i)
        stepAll();
    walkers[0] = Walker{state0, point0, count0};
    walkers[1] = Walker{state1, point1, count1};
    walkers[2] = Walker{state2, point2, count2};
    walkers[3] = Walker{state3, point3, count3};
}

template <HitMode Mode, VertexSource Source, bool Credited, bool Poster>
void Walk(SegmentGroup& group)
{
    if (group.StartsExact)
        RunInterleaved<Mode, HitMode::None, Source, Credited, Poster>(group.Walkers, group.Hits, *group.Pass,
                                                                      group.WarmUp);
    else
        RunInterleaved<HitMode::None, HitMode::None, Source, Credited, Poster>(group.Walkers, group.Hits, *group.Pass,
                                                                               group.WarmUp);
    for (int c = 0; c < ChainCount; ++c)
        group.Guesses[c] = group.Walkers[c].Point;
    RunInterleaved<Mode, Mode, Source, Credited, Poster>(group.Walkers, group.Hits, *group.Pass, group.Stride,
                                                         group.Pending);
}

bool SameBits(simd::DoublePair a, simd::DoublePair b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// The distance shrinks by |1 - d| per step; the guess has arrived once the distance is below the
// spacing of doubles near the point, which from any distance the picture allows takes about 64
// halvings. One vertex (or none) lets the walk creep towards a coordinate that may be 0, where
// doubles get as fine as subnormals, so the guess needs the full exponent range. Verification
// catches the rare segment that has still not arrived.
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

int GroupsWorthRunning(std::int32_t counted, std::int32_t warmUp, int maxGroups)
{
    for (int g = maxGroups; g >= 1; --g) {
        if (warmUp > 0 && static_cast<std::int64_t>(g * ChainCount - 1) * warmUp * 2 <= counted)
            return g;
    }
    return 0;
}

SegmentPlan PlanSegments(std::int32_t counted, std::int32_t warmUp, int groups, std::int64_t callerShare)
{
    SegmentPlan plan;
    plan.Groups = groups;
    plan.WarmUp = warmUp;
    const std::int64_t spread = counted - warmUp;
    if (groups == 1) {
        plan.Strides[0] = static_cast<std::int32_t>(spread / ChainCount);
    } else {
        plan.Strides[0] = static_cast<std::int32_t>(spread * callerShare / 1000 / ChainCount);
        plan.Strides[1] = static_cast<std::int32_t>((spread - std::int64_t{ChainCount} * plan.Strides[0]) / ChainCount);
        plan.Firsts[1] = std::int64_t{ChainCount} * plan.Strides[0];
    }
    return plan;
}

void SegmentGroup::Prepare(const SegmentPlan& plan, int g, const PassContext& pass, const Walker& start,
                           std::int32_t* hits, PendingHits* pending)
{
    Hits = hits;
    Pass = &pass;
    Pending = pending;
    StartState = start.State;
    First = plan.Firsts[g];
    WarmUp = plan.WarmUp;
    Stride = plan.Strides[g];
    StartsExact = g == 0;
    for (int c = 0; c < ChainCount; ++c) {
        std::uint64_t first = static_cast<std::uint64_t>(First + std::int64_t{c} * Stride);
        Walkers[c] = Walker{StateAfter(pass, start.State, first), start.Point, 0};
    }
}

void SegmentGroup::Run()
{
    ForStepKind(*Pass,
                [this]<class Kind>(Kind) { Walk<Kind::Mode, Kind::Source, Kind::Credited, Kind::Poster>(*this); });
}

void SegmentGroup::Verify(simd::DoublePair& truth)
{
    for (int c = 0; c < ChainCount; ++c) {
        Walker& walker = Walkers[c];
        const bool exact = StartsExact && c == 0;
        if (!exact && !SameBits(Guesses[c], truth)) {
            std::uint64_t kept = static_cast<std::uint64_t>(First + std::int64_t{c} * Stride + WarmUp);
            walker = Walker{StateAfter(*Pass, StartState, kept), truth, 0};
            RunSequential(walker, Hits + c * ChainCapacity, *Pass, Stride);
        }
        truth = walker.Point;
    }
}

}  // namespace fast_sweep
