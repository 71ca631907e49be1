#pragma once
// The fast sweep's walker: the plain loop's point and generator in registers, one step of the walk
// with the vertex chosen by a multiply-shift, and a branch-free bounds test and hit. A sweep that
// credits its hits to their vertices packs the vertex with the cell (VertexCredits::Packed); one
// that does not keeps the bare cell index, and its steps do no work for credits.

#include <cstddef>
#include <cstdint>

#include "fast_remainder.h"
#include "random.h"
#include "simd.h"
#include "sweep_rules.h"
#include "vertex_credits.h"

namespace fast_sweep {

using namespace sweep_rules;

// Walkers run side by side in one loop (see sweep_segments.h).
inline constexpr int ChainCount = 4;

// Room for the hits of one pass in one walker's buffer, plus the slot that the branch-free hit
// writes beyond the last kept one.
inline constexpr std::size_t ChainCapacity = IterationsPerPass + 1;

// Vertex coordinates as doubles, x and y side by side so that one load fetches a vertex.
struct alignas(16) VertexTable {
    double XY[2 * VertexSlots];
};

struct Walker {
    std::uint64_t State;
    simd::DoublePair Point;   // x in the low lane, y in the high lane
    std::ptrdiff_t HitCount;  // pointer-sized, so that it indexes the buffer without a conversion
};

// What every step of one pass needs.
struct PassContext {
    const double* Vertices;
    FastRemainder Remainder;
    simd::DoublePair Multiplier;
    bool StaysInside;  // every point of the pass is known to lie inside the picture
    // Under a restricting rule, the pass's vertex choices made beforehand (sweep_vertex_list.h),
    // each as the index of its x in the vertex table; a walker's State is then its position in
    // this list instead of a generator state. nullptr when the walkers draw for themselves.
    const std::uint8_t* Listed = nullptr;
    bool Credited = false;  // hits carry their vertex
    // In a sweep that counts a poster (poster_grid.h): hits are poster cells, packed as below,
    // and Scale is the poster's factor K in both lanes.
    bool Poster = false;
    simd::DoublePair Scale{};
};

// A poster hit: poster cell (px, py) as px << PosterRowBits | py, and in a sweep that credits, the
// vertex above PosterCellBits. The picture cell is (px >> log2 K, py >> log2 K): x K is exact, so
// trunc(x K) >> log2 K is trunc(x). Factors up to MostFastPosterFactor fit with a vertex in 32 bits.
inline constexpr int PosterRowBits = 12;
inline constexpr int PosterCellBits = 2 * PosterRowBits;
inline constexpr std::int32_t PosterRowMask = (1 << PosterRowBits) - 1;
inline constexpr std::int32_t MostFastPosterFactor = 8;
static_assert(PictureSize * MostFastPosterFactor <= (1 << PosterRowBits));
static_assert(PosterCellBits + 7 <= 31 && VertexSlots <= (1 << 7));

// Where a step takes its vertex from: the generator, or the list made beforehand.
enum class VertexSource { Drawn, Listed };

// A walker's State `steps` steps further on.
inline std::uint64_t StateAfter(const PassContext& pass, std::uint64_t state, std::uint64_t steps)
{
    return pass.Listed ? state + steps : RandomStateAfter(state, steps);
}

// What a step does with its point.
enum class HitMode {
    None,     // warm-up: the point only moves
    Checked,  // the cell index of a point inside the picture goes to the walker's buffer
    Inside,   // the point cannot have left the picture: its cell index goes to the buffer unchecked
};

// Whether a coordinate lies in the picture's bounds, -0.0 included as the bounds test has it.
inline bool InsidePicture(double coordinate)
{
    return coordinate >= 0.0 && coordinate < PictureEdge;
}

// A move (v - w) * d + w with 0 <= d <= 1 from a point w inside the picture towards a vertex v on
// one of its pixels stays inside the picture, rounding included: each rounding is monotonic, so
// v - w rounds to a value between 0 and v - w's nearest double in the direction of v, the product
// lies between 0 and that, and the sum between w and v plus one unit in the last place of v, which
// is below 500 for v <= 499. Without ever leaving, a pass needs no bounds test.
inline bool PassStaysInside(double multiplier, bool verticesInside, double x, double y)
{
    return verticesInside && multiplier >= 0.0 && multiplier <= 1.0 && InsidePicture(x) && InsidePicture(y);
}

// One counted iteration. The arithmetic is the plain sweep's, lane by lane: vertex minus point,
// times the multiplier, plus the point, each rounded to double (the pair operations have no
// extended precision, and the build forbids contraction into fused multiply-adds).
// Always inlined: the walker loops are nothing but steps, and with a template for every kind of
// step the compiler's growth limits would otherwise leave some of them calls.
template <HitMode Mode, VertexSource Source = VertexSource::Drawn, bool Credited = false, bool Poster = false>
[[gnu::always_inline]] inline void Step(std::uint64_t& state, simd::DoublePair& point, std::ptrdiff_t& hitCount,
                                        std::int32_t* hits, const PassContext& pass)
{
    std::uint64_t twiceIndex;
    if constexpr (Source == VertexSource::Drawn) {
        state = state * RandomMultiplier + RandomIncrement;
        // The generator's result (bits 32 to 62) times two, the index of the vertex's x in the table.
        std::uint64_t twiceResult = (state >> 31) & 0xFFFFFFFEu;
        twiceIndex = pass.Remainder.TwiceRemainder(twiceResult);
    } else {
        twiceIndex = pass.Listed[state++];
    }
    simd::DoublePair vertex = simd::Load(pass.Vertices + twiceIndex);
    point = simd::Add(simd::Mul(simd::Sub(vertex, point), pass.Multiplier), point);
    if constexpr (Mode == HitMode::None)
        return;

    std::ptrdiff_t inside = 1;
    if constexpr (Mode == HitMode::Checked) {
        // x < 500 and y < 500 and x >= 0 and y >= 0; NaN fails every comparison.
        inside = simd::BothWithin(point, PictureEdge);
    }
    if constexpr (Poster) {
        // trunc(x K) << PosterRowBits | trunc(y K), only used for a point inside the picture.
        std::int32_t cell = simd::TruncatedIndex(simd::Mul(point, pass.Scale), 1 << PosterRowBits);
        if constexpr (Credited)
            cell |= static_cast<std::int32_t>(twiceIndex << (PosterCellBits - 1));
        hits[hitCount] = cell;
        hitCount += inside;
        return;
    }
    // x * 500 + y, only used for a point inside the picture, whose column and row are 0 to 499.
    std::int32_t index = simd::TruncatedIndex(point, PictureSize);
    if constexpr (Credited) {
        // The vertex is half the table index: twiceIndex << (CellBits - 1) is the vertex's place.
        index |= static_cast<std::int32_t>(twiceIndex << (VertexCredits::CellBits - 1));
    }
    hits[hitCount] = index;
    hitCount += inside;
}

// `steps` steps of one walker. Its state, point and hit count are plain locals whose address is
// never taken, so the compiler keeps them in registers: the stores of hits cannot alias them.
template <HitMode Mode, VertexSource Source, bool Credited, bool Poster = false>
inline void RunSequential(Walker& walker, std::int32_t* hits, const PassContext& pass, std::int32_t steps)
{
    std::uint64_t state = walker.State;
    simd::DoublePair point = walker.Point;
    std::ptrdiff_t count = walker.HitCount;
    const PassContext local = pass;
    for (std::int32_t i = 0; i < steps; ++i)
        Step<Mode, Source, Credited, Poster>(state, point, count, hits, local);
    walker = Walker{state, point, count};
}

// The kind of step a pass takes, as types for the templates above.
template <HitMode M, VertexSource S, bool C, bool P = false>
struct StepKind {
    static constexpr HitMode Mode = M;
    static constexpr VertexSource Source = S;
    static constexpr bool Credited = C;
    static constexpr bool Poster = P;
};

// Calls run(StepKind<...>{}) with the kind of step of `pass`.
template <class Run>
inline void ForStepKind(const PassContext& pass, Run&& run)
{
    auto credited = [&pass, &run]<HitMode Mode, VertexSource Source>(StepKind<Mode, Source, false>) {
        if (pass.Poster) {
            if (pass.Credited)
                run(StepKind<Mode, Source, true, true>{});
            else
                run(StepKind<Mode, Source, false, true>{});
        } else if (pass.Credited) {
            run(StepKind<Mode, Source, true>{});
        } else {
            run(StepKind<Mode, Source, false>{});
        }
    };
    if (pass.Listed) {
        if (pass.StaysInside)
            credited(StepKind<HitMode::Inside, VertexSource::Listed, false>{});
        else
            credited(StepKind<HitMode::Checked, VertexSource::Listed, false>{});
    } else if (pass.StaysInside) {
        credited(StepKind<HitMode::Inside, VertexSource::Drawn, false>{});
    } else {
        credited(StepKind<HitMode::Checked, VertexSource::Drawn, false>{});
    }
}

// The true walk on its own, from `walker` on.
inline void RunSequential(Walker& walker, std::int32_t* hits, const PassContext& pass, std::int32_t steps)
{
    ForStepKind(pass, [&]<class Kind>(Kind) {
        RunSequential<Kind::Mode, Kind::Source, Kind::Credited, Kind::Poster>(walker, hits, pass, steps);
    });
}

}  // namespace fast_sweep
