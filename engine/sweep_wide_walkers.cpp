/*
 * Steps sixteen walkers per group with AVX-512, as two sets of eight lanes, and writes one row of
 * sixteen cell indices per step. Each lane also records where its kept walk started and ended.
 * Prepare fills a WideGroup from a WidePlan. Run then walks the lanes, adds the thread's previous
 * pending rows to its grid in step with the walk, and walks again any lane whose start does not
 * match the end of the lane before it. Verify does the same for the join with the preceding group
 * and makes the group's rows the new pending rows.
 */
#include "sweep_wide_walkers.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "random.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define CGE_WIDE_WALKERS 1
// GCC 12 warns of the undefined first operand that its own AVX-512 intrinsics pass to their
// masked built-ins, wherever one is inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace fast_sweep {

namespace {

// Cleared by AllowWideWalkers to force the other walkers. It is read and written relaxed because
// no other data is ordered by it.
std::atomic<bool> wideAllowed{true};

// Compares bit patterns, so -0.0 differs from 0.0 and a NaN matches a NaN of the same bits. The
// join checks need this exact identity, which == does not give.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

#if CGE_WIDE_WALKERS

// Only functions marked with this attribute emit AVX-512 instructions. WideWalkersAvailable gates
// them on the processor check.
#define CGE_WIDE_TARGET __attribute__((target("avx512f,avx512dq,avx512vl")))

// Eight walkers of one register set.
struct Lanes {
    __m512i State;
    __m512d X;
    __m512d Y;
};

// What every step needs, in registers.
struct WideContext {
    __m512i Multiplier;
    __m512i Increment;
    __m512i ResultMask;
    __m512i Magic;
    __m512i Divisor;
    // _mm512_srl_epi64 takes its shift count from the low 64 bits of an xmm register, hence the
    // 128-bit type.
    __m128i Shift;
    __m512d VertexX;  // vertices 0 to 7
    __m512d VertexY;
    __m512d MoreVertexX;  // vertices 8 to 15
    __m512d MoreVertexY;
    __m512d D;
    __m512d Edge;
    __m512d Zero;
    __m256i Row;
};

// One step of eight walkers: the generator, the vertex choice (r % n by the multiply-shift of
// FastRemainder), the move, and each lane's cell index, or its cell from `miss` outside the picture.
template <bool Checked>
CGE_WIDE_TARGET inline __m256i StepLanes(Lanes& lanes, __m256i miss, const WideContext& w)
{
    // Computes state * multiplier + increment modulo 2^64 in each 64-bit lane. _mm512_mullo_epi64
    // needs AVX-512DQ.
    lanes.State = _mm512_add_epi64(_mm512_mullo_epi64(lanes.State, w.Multiplier), w.Increment);
    // The draw is bits 32 to 62 of the new state. Masking it to 31 bits lets the unsigned 32-bit
    // multiply below see all of it.
    const __m512i result = _mm512_and_si512(_mm512_srli_epi64(lanes.State, 32), w.ResultMask);
    // _mm512_mul_epu32 multiplies the low 32 bits of each lane into a full 64-bit product.
    // Shifting that product gives the quotient r / n.
    const __m512i quotient = _mm512_srl_epi64(_mm512_mul_epu32(result, w.Magic), w.Shift);
    // Computes r - (r / n) * n. For example, r = 10 and n = 3 give quotient 3 and vertex 1.
    const __m512i vertex = _mm512_sub_epi64(result, _mm512_mul_epu32(quotient, w.Divisor));
    // Only the low 4 bits of each index count: 0 to 7 pick from the first register and 8 to 15
    // from the second. This is why there are at most sixteen vertices.
    const __m512d vx = _mm512_permutex2var_pd(w.VertexX, vertex, w.MoreVertexX);
    const __m512d vy = _mm512_permutex2var_pd(w.VertexY, vertex, w.MoreVertexY);
    // Moves each lane the fraction D of the way toward its vertex: x + (vx - x) * D.
    lanes.X = _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(vx, lanes.X), w.D), lanes.X);
    lanes.Y = _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(vy, lanes.Y), w.D), lanes.Y);
    // Truncates toward zero and packs the cell x-major. For example, x = 3.7 and y = 2.2 give 3 *
    // PictureSize + 2.
    const __m256i index =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm512_cvttpd_epi32(lanes.X), w.Row), _mm512_cvttpd_epi32(lanes.Y));
    // Used when the pass stays inside the picture, so the four compares are skipped.
    if constexpr (!Checked)
        return index;
    // x < 500 and x >= 0 and y < 500 and y >= 0, -0.0 included; NaN fails every comparison.
    __mmask8 inside = _mm512_cmp_pd_mask(lanes.X, w.Edge, _CMP_LT_OQ);
    inside = _mm512_mask_cmp_pd_mask(inside, lanes.X, w.Zero, _CMP_GE_OQ);
    inside = _mm512_mask_cmp_pd_mask(inside, lanes.Y, w.Edge, _CMP_LT_OQ);
    inside = _mm512_mask_cmp_pd_mask(inside, lanes.Y, w.Zero, _CMP_GE_OQ);
    // Inside lanes keep their index; the others get their own miss cell.
    return _mm256_mask_blend_epi32(inside, miss, index);
}

// Walks both eight-lane sets in lockstep: first the warm-up, then Stride kept steps. It stores
// every lane's start and end points of the kept walk.
template <bool Checked>
CGE_WIDE_TARGET void WalkLanes(WideGroup& group)
{
    const PassContext& pass = *group.Pass;
    // All sixteen slots are loaded whatever the vertex count, because the permute needs two full
    // registers. Only indices below the divisor are ever selected.
    alignas(64) double xs[WideVertexLimit];
    alignas(64) double ys[WideVertexLimit];
    for (int k = 0; k < WideVertexLimit; ++k) {
        xs[k] = pass.Vertices[2 * k];
        ys[k] = pass.Vertices[2 * k + 1];
    }
    WideContext w;
    w.Multiplier = _mm512_set1_epi64(static_cast<long long>(RandomMultiplier));
    w.Increment = _mm512_set1_epi64(static_cast<long long>(RandomIncrement));
    w.ResultMask = _mm512_set1_epi64(0x7FFFFFFF);
    w.Magic = _mm512_set1_epi64(static_cast<long long>(pass.Remainder.Magic()));
    w.Divisor = _mm512_set1_epi64(pass.Remainder.Divisor());
    // The shift count goes in the low lane, as _mm512_srl_epi64 reads it.
    w.Shift = _mm_cvtsi32_si128(static_cast<int>(pass.Remainder.Shift()));
    w.VertexX = _mm512_load_pd(xs);
    w.VertexY = _mm512_load_pd(ys);
    w.MoreVertexX = _mm512_load_pd(xs + 8);
    w.MoreVertexY = _mm512_load_pd(ys + 8);
    // The same contraction factor for every lane, taken from the low half of the pass's
    // multiplier.
    w.D = _mm512_set1_pd(simd::Low(pass.Multiplier));
    w.Edge = _mm512_set1_pd(PictureEdge);
    w.Zero = _mm512_setzero_pd();
    w.Row = _mm256_set1_epi32(PictureSize);
    const __m256i missA = _mm256_setr_epi32(WideMissCell(0), WideMissCell(1), WideMissCell(2), WideMissCell(3),
                                            WideMissCell(4), WideMissCell(5), WideMissCell(6), WideMissCell(7));
    // Shifts missA's cells by WideMissCell(8) - WideMissCell(0), so lanes 8 to 15 get their own
    // cells. For example, lane 9's cell is missA[1] + 64 * 8.
    const __m256i missB = _mm256_add_epi32(missA, _mm256_set1_epi32(WideMissCell(8) - WideMissCell(0)));

    // Lane c's generator is advanced to iteration First + c * Stride, which is where its warm-up
    // begins.
    alignas(64) std::uint64_t states[WideLanes];
    for (int c = 0; c < WideLanes; ++c)
        states[c] = StateAfter(pass, group.StartState,
                               static_cast<std::uint64_t>(group.First + std::int64_t{c} * group.Stride));
    // Every lane starts from the pass's start point, and its rows are kept only after the warm-up.
    Lanes a{_mm512_load_si512(states), _mm512_set1_pd(group.StartX), _mm512_set1_pd(group.StartY)};
    Lanes b{_mm512_load_si512(states + 8), a.X, a.Y};

    // In group 0, lane 0 is on the true walk. Its warm-up cells, lane 0 of set a, go to Lead one
    // per step.
    if (group.StartsExact) {
        for (std::int32_t i = 0; i < group.WarmUp; ++i) {
            group.Lead[i] = _mm256_cvtsi256_si32(StepLanes<Checked>(a, missA, w));
            StepLanes<Checked>(b, missB, w);
        }
    } else {
        for (std::int32_t i = 0; i < group.WarmUp; ++i) {
            StepLanes<Checked>(a, missA, w);
            StepLanes<Checked>(b, missB, w);
        }
    }
    // The points where the kept walks begin; Run and Verify compare them with the preceding lane's
    // end.
    _mm512_storeu_pd(group.FromX, a.X);
    _mm512_storeu_pd(group.FromX + 8, b.X);
    _mm512_storeu_pd(group.FromY, a.Y);
    _mm512_storeu_pd(group.FromY + 8, b.Y);
    std::int32_t* row = group.Rows;
    // Works on a local copy so the adding loop can run alongside the steps. Only the count is
    // written back, later.
    WidePending pending = *group.Pending;
    const std::int32_t* waiting = pending.Hits + pending.Added;
    // The number of steps that also each add sixteen pending hits, capped at Stride. For example,
    // Count 1000, Added 0 and Stride 50 give min(62, 50) = 50 steps, leaving 200 hits for AddRest.
    const std::int32_t overlapped =
        static_cast<std::int32_t>(std::min<std::int64_t>((pending.Count - pending.Added) / WideLanes, group.Stride));
    std::int32_t i = 0;
    for (; i < overlapped; ++i, row += WideLanes, waiting += WideLanes) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), StepLanes<Checked>(a, missA, w));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 8), StepLanes<Checked>(b, missB, w));
        for (int c = 0; c < WideLanes; ++c)
            pending.Add(waiting[c]);
    }
    for (; i < group.Stride; ++i, row += WideLanes) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), StepLanes<Checked>(a, missA, w));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 8), StepLanes<Checked>(b, missB, w));
    }
    // Advances the shared counter by exactly the hits added in the overlapped steps.
    group.Pending->Added += std::int64_t{overlapped} * WideLanes;
    _mm512_storeu_pd(group.EndX, a.X);
    _mm512_storeu_pd(group.EndX + 8, b.X);
    _mm512_storeu_pd(group.EndY, a.Y);
    _mm512_storeu_pd(group.EndY + 8, b.Y);
}

bool ProcessorHasWideWalkers()
{
    // Sets up the processor data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl");
}

#endif

}  // namespace

bool WideWalkersAvailable()
{
#if CGE_WIDE_WALKERS
    // The processor is probed once, on the first call; the flag is read on every call.
    static const bool processor = ProcessorHasWideWalkers();
    return processor && wideAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void AllowWideWalkers(bool allowed)
{
    wideAllowed.store(allowed, std::memory_order_relaxed);
}

// Picks the most groups whose discarded warm-ups cost at most half the pass. Lane 0 of group 0
// keeps its warm-up, hence g * WideLanes - 1. For example, counted 10000, warmUp 100 and maxGroups
// 2 give 31 * 100 * 2 = 6200 <= 10000, so 2 is returned. A warmUp of 0 or less returns 0.
int WideGroupsWorthRunning(std::int32_t counted, std::int32_t warmUp, int maxGroups)
{
    for (int g = maxGroups; g >= 1; --g) {
        if (warmUp > 0 && static_cast<std::int64_t>(g * WideLanes - 1) * warmUp * 2 <= counted)
            return g;
    }
    return 0;
}

WidePlan PlanWide(std::int32_t counted, std::int32_t warmUp, int groups, std::int64_t callerShare)
{
    WidePlan plan;
    plan.Groups = groups;
    plan.WarmUp = warmUp;
    // Iterations after group 0 lane 0's warm-up. For example, counted 10100, warmUp 100 and
    // callerShare 500 give spread 10000, Strides[0] = 312, Firsts[1] = 4992 and Strides[1] = 313.
    // Covered is then 100 + 16 * 625 = 10100.
    const std::int64_t spread = counted - warmUp;
    if (groups == 1) {
        plan.Strides[0] = static_cast<std::int32_t>(spread / WideLanes);
    } else {
        plan.Strides[0] = static_cast<std::int32_t>(spread * callerShare / 1000 / WideLanes);
        // Group 1 takes what group 0 left. Truncation can leave up to fifteen iterations
        // uncovered, which Covered reports.
        plan.Strides[1] = static_cast<std::int32_t>((spread - std::int64_t{WideLanes} * plan.Strides[0]) / WideLanes);
        plan.Firsts[1] = std::int64_t{WideLanes} * plan.Strides[0];
    }
    return plan;
}

void WideGroup::Prepare(const WidePlan& plan, int g, const PassContext& pass, const Walker& start, std::int32_t* rows,
                        std::int32_t* lead, std::int32_t* grid, std::uint8_t* low, WidePending* pending)
{
    Low = low;
    Pending = pending;
    Rows = rows;
    Lead = lead;
    Grid = grid;
    Pass = &pass;
    StartState = start.State;
    First = plan.Firsts[g];
    WarmUp = plan.WarmUp;
    Stride = plan.Strides[g];
    // Only group 0 starts on the true walk; Firsts[0] stays 0.
    StartsExact = g == 0;
    StartX = simd::Low(start.Point);
    StartY = simd::High(start.Point);
}

void WideGroup::Run()
{
#if CGE_WIDE_WALKERS
    // StaysInside selects the unchecked variant, which stores indices without the picture test.
    if (Pass->StaysInside)
        WalkLanes<false>(*this);
    else
        WalkLanes<true>(*this);
#endif
    // Lane 0's start is checked by Verify; each later lane's against the lane before it.
    for (int c = 1; c < WideLanes; ++c) {
        // Lane c's kept iterations start where lane c - 1's end, at First + c * Stride + WarmUp.
        // Checking in rising c order means a lane that was walked again is the one its successor
        // is compared against.
        if (!SameBits(FromX[c], EndX[c - 1]) || !SameBits(FromY[c], EndY[c - 1]))
            Rewalk(c, simd::Pair(EndX[c - 1], EndY[c - 1]));
    }
    // Adds whatever the overlapped steps did not reach, so the previous rows are fully added
    // before Verify replaces them.
    Pending->AddRest();
    // Lane 0's warm-up in group 0 is on the true walk from the start.
    if (StartsExact) {
        // Lead holds WarmUp cells, added to the same grid through a temporary.
        WidePending lead{Lead, WarmUp, 0, Grid, Low};
        lead.AddRest();
    }
}

// Walks the lanes in order, passing the true end point on, so one miss makes every later lane walk
// again. The group's rows then become the thread's pending rows.
void WideGroup::Verify(simd::DoublePair& truth)
{
    for (int c = 0; c < WideLanes; ++c) {
        const bool exact = StartsExact && c == 0;
        if (!exact && (!SameBits(FromX[c], simd::Low(truth)) || !SameBits(FromY[c], simd::High(truth))))
            Rewalk(c, truth);
        truth = simd::Pair(EndX[c], EndY[c]);
    }
    *Pending = WidePending{Rows, std::int64_t{Stride} * WideLanes, 0, Grid, Low};
}

// Resumes at Added, so hits the walk already added are not added twice.
void WidePending::AddRest()
{
    for (std::int64_t i = Added; i < Count; ++i)
        Add(Hits[i]);
    Added = Count;
}

// Walks the lane again in scalar steps and overwrites its column, stepping WideLanes entries per
// row. A step with no hit gets the lane's miss cell.
void WideGroup::Rewalk(int lane, simd::DoublePair from)
{
    std::int32_t* column = Rows + lane;
    // The generator goes straight to the kept range, since `from` already is the point where that
    // range starts.
    std::uint64_t state = StateAfter(*Pass, StartState, static_cast<std::uint64_t>(KeptFirst(lane)));
    simd::DoublePair point = from;
    auto walk = [&]<HitMode Mode>(std::integral_constant<HitMode, Mode>) {
        std::int32_t hit[2];
        for (std::int32_t i = 0; i < Stride; ++i) {
            std::ptrdiff_t count = 0;
            Step<Mode>(state, point, count, hit, *Pass);
            column[std::int64_t{i} * WideLanes] = count ? hit[0] : WideMissCell(lane);
        }
    };
    if (Pass->StaysInside)
        walk(std::integral_constant<HitMode, HitMode::Inside>{});
    else
        walk(std::integral_constant<HitMode, HitMode::Checked>{});
    // Updated so later join checks compare against the walk just done.
    FromX[lane] = simd::Low(from);
    FromY[lane] = simd::High(from);
    EndX[lane] = simd::Low(point);
    EndY[lane] = simd::High(point);
}

}  // namespace fast_sweep
