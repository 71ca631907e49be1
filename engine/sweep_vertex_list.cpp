#include "sweep_vertex_list.h"

#include <algorithm>
#include <cstring>

#include "random.h"
#include "sweep_helper_thread.h"
#include "sweep_walker.h"

namespace fast_sweep {

namespace {

// The chooser's state between two draws: the generator, and the last two choices doubled (as the
// list holds them), both real indices below the vertex count.
struct Chooser {
    std::uint64_t State;
    std::uint32_t Last;
    std::uint32_t Before;
};

// Only the last rule looks at the vertex before the last one. The others' chains leave it alone,
// which frees a register per chain (four of them fit side by side) and lets a guessed stretch
// meet the truth as soon as its last choice does; the list itself tells the before-last choice.
template <VertexRule Rule>
inline constexpr bool UsesBefore = Rule == VertexRule::NotNeighbourAfterRepeat;

// Whether two choosers make the same choices from the same draw on.
template <VertexRule Rule>
bool SameChoices(const Chooser& a, const Chooser& b)
{
    if constexpr (UsesBefore<Rule>)
        return a.Last == b.Last && a.Before == b.Before;
    else
        return a.Last == b.Last;
}

// Stretches shorter than this are not worth their guesses: the pass's list is drawn in one piece.
// Groups of ChainCount stretches go side by side, one group on each thread.
constexpr std::int64_t ShortestStretch = 1024;
constexpr int MaxStretches = 2 * ChainCount;

// The vertex count as the one-at-a-time draws use it: the joins' and the short passes'.
struct RuntimeCount {
    FastRemainder Remainder;
    std::uint32_t Twice;

    std::uint32_t TwiceRemainder(std::uint64_t twiceR) const
    {
        return static_cast<std::uint32_t>(Remainder.TwiceRemainder(twiceR));
    }
    std::uint32_t TwiceN() const { return Twice; }
};

// VertexForbidden for choices already reduced below the count, doubled: 1 when forbidden, else 0.
// Arithmetic throughout, so that the compiler keeps it free of branches: a redraw is as
// unpredictable as the generator.
template <VertexRule Rule>
inline std::uint32_t Forbidden(std::uint32_t twiceK, std::uint32_t last, std::uint32_t before, std::uint32_t twiceN)
{
    const std::uint32_t wraps = 0u - static_cast<std::uint32_t>(twiceK < last);
    const std::uint32_t ahead = twiceK - last + (twiceN & wraps);  // 2 ((k - p1) mod n)
    const std::uint32_t neighbour =
        static_cast<std::uint32_t>(ahead == 2) | static_cast<std::uint32_t>(ahead == twiceN - 2);
    if constexpr (Rule == VertexRule::Any)
        return 0;
    else if constexpr (Rule == VertexRule::NotSame)
        return static_cast<std::uint32_t>(twiceK == last);  // ahead == 0, without working it out
    else if constexpr (Rule == VertexRule::NotNext)
        return static_cast<std::uint32_t>(ahead == 2);
    else if constexpr (Rule == VertexRule::NotSecondNext)
        return static_cast<std::uint32_t>(ahead == 4);
    else if constexpr (Rule == VertexRule::NotNeighbour)
        return neighbour;
    else
        return static_cast<std::uint32_t>(last == before) & neighbour;
}

// One draw: a choice the rule allows goes to out[at]; a forbidden one is written there too but
// not counted, which keeps the loop free of branches.
template <VertexRule Rule, class Count>
inline void Draw(std::uint64_t& state, std::uint32_t& last, std::uint32_t& before, std::uint8_t* out,
                 std::ptrdiff_t& at, const Count& count)
{
    state = state * RandomMultiplier + RandomIncrement;
    const std::uint32_t twiceK = count.TwiceRemainder((state >> 31) & 0xFFFFFFFEu);
    const std::uint32_t allowed = Forbidden<Rule>(twiceK, last, before, count.TwiceN()) ^ 1u;
    out[at] = static_cast<std::uint8_t>(twiceK);
    at += allowed;
    // Selects the compiler makes conditional moves, fewer instructions than masks.
    if constexpr (UsesBefore<Rule>)
        before = allowed != 0 ? last : before;
    last = allowed != 0 ? twiceK : last;
}

// The rule's scan of the proposals, in two forms. Each takes a proposal as Draw takes a draw:
// written to out[at] in any case, counted when allowed. The last two choices are doubled indices,
// held in the width (Choice) that suits the form.
//
// Worked out by Forbidden.
struct WorkedOut {
    using Choice = std::uint32_t;
    std::uint32_t TwiceN;

    template <VertexRule Rule>
    void Accept(std::uint32_t twiceK, Choice& last, Choice& before, std::uint8_t* out, std::ptrdiff_t& at) const
    {
        const std::uint32_t allowed = Forbidden<Rule>(twiceK, last, before, TwiceN) ^ 1u;
        out[at] = static_cast<std::uint8_t>(twiceK);
        at += allowed;
        if constexpr (UsesBefore<Rule>)
            before = allowed != 0 ? last : before;
        last = allowed != 0 ? twiceK : last;
    }
};

// Looked up, up to 32 vertices: Table[2k] has bit 2l set where k may follow l (for the last rule,
// where k is a neighbour of l), so that between a proposal and the next there is one bit test and
// a conditional move, where the working out takes a chain of compares.
struct LookedUp {
    using Choice = std::uint64_t;  // the bit number of the bit test
    const std::uint64_t* Table;

    template <VertexRule Rule>
    void Accept(std::uint32_t twiceK, Choice& last, Choice& before, std::uint8_t* out, std::ptrdiff_t& at) const
    {
        const std::uint64_t row = Table[twiceK];
        out[at] = static_cast<std::uint8_t>(twiceK);
        if constexpr (UsesBefore<Rule>) {
            const bool allowed = ((row >> last) & 1u) == 0 || last != before;
            at += allowed;
            before = allowed ? last : before;
            last = allowed ? twiceK : last;
        } else {
#if defined(__x86_64__) && defined(__GNUC__)
            // The bit test leaves the answer in the carry flag, which moves the choice and counts it:
            // three instructions. Compilers shift instead, by a count that must sit in the one
            // count register, and test the result twice.
            const std::uint64_t k = twiceK;
            asm("btq %[last], %[row]\n\t"
                "cmovcq %[k], %[last]\n\t"
                "adcq $0, %[at]"
                : [last] "+r"(last), [at] "+r"(at)
                : [row] "r"(row), [k] "r"(k)
                : "cc");
#else
            const bool allowed = ((row >> last) & 1u) != 0;
            at += allowed;
            last = allowed ? twiceK : last;
#endif
        }
    }
};

// Exactly `wanted` choices from `chooser` on, one draw after the other.
template <VertexRule Rule>
void DrawChoices(Chooser& chooser, std::uint8_t* out, std::ptrdiff_t wanted, const RuntimeCount& n)
{
    std::uint64_t state = chooser.State;
    std::uint32_t last = chooser.Last, before = chooser.Before;
    std::ptrdiff_t count = 0;
    while (count < wanted)
        Draw<Rule>(state, last, before, out, count, n);
    chooser = Chooser{state, last, before};
}

// Proposals are drawn for this many draws of each chooser at a time, so that they are still in
// the first-level cache when the rule scans them.
constexpr std::int64_t ProposalBlock = 2048;

// `draws` draws of each of the ChainCount choosers from `choosers` on, side by side: block by
// block, each chooser's proposals many lanes wide, then the rule's scans of the four, interleaved
// so that four independent chains of choices hide each other's latency. Chooser c writes from
// out + c * draws. One pointer for all, each chooser's position counting from it, keeps every value
// of the loop in a register. `proposals` has room for ChainCount blocks.
template <VertexRule Rule, class Test>
void DrawSideBySide(Chooser* choosers, std::ptrdiff_t* counts, std::uint8_t* out, std::int64_t draws, const Test& rule,
                    const CandidateStream& stream, std::uint8_t* proposals)
{
    static_assert(ChainCount == 4, "the choosers go all four together");
    const Test test = rule;
    using Choice = typename Test::Choice;
    Choice l0 = choosers[0].Last, l1 = choosers[1].Last, l2 = choosers[2].Last, l3 = choosers[3].Last;
    Choice b0 = choosers[0].Before, b1 = choosers[1].Before, b2 = choosers[2].Before, b3 = choosers[3].Before;
    std::ptrdiff_t a0 = 0, a1 = draws, a2 = 2 * draws, a3 = 3 * draws;
    for (std::int64_t done = 0; done < draws; done += ProposalBlock) {
        const std::int64_t block = std::min(ProposalBlock, draws - done);
        for (int c = 0; c < ChainCount; ++c)
            stream.Draw(choosers[c].State, proposals + c * ProposalBlock, block);
        const std::uint8_t* p = proposals;
        for (std::int64_t i = 0; i < block; ++i) {
            test.template Accept<Rule>(p[i], l0, b0, out, a0);
            test.template Accept<Rule>(p[ProposalBlock + i], l1, b1, out, a1);
            test.template Accept<Rule>(p[2 * ProposalBlock + i], l2, b2, out, a2);
            test.template Accept<Rule>(p[3 * ProposalBlock + i], l3, b3, out, a3);
        }
    }
    const Choice lasts[ChainCount] = {l0, l1, l2, l3};
    const Choice befores[ChainCount] = {b0, b1, b2, b3};
    for (int c = 0; c < ChainCount; ++c) {
        choosers[c].Last = static_cast<std::uint32_t>(lasts[c]);
        choosers[c].Before = static_cast<std::uint32_t>(befores[c]);
    }
    counts[0] = a0;
    counts[1] = a1 - draws;
    counts[2] = a2 - 2 * draws;
    counts[3] = a3 - 3 * draws;
}

// The true chooser and a guessed one from the same draw on, until they hold the same last two
// choices or `draws` draws are done. The true choices go to `out`; returns whether they met, with
// `trueCount` and `guessedCount` the choices each made until then.
template <VertexRule Rule>
bool Meet(Chooser& truth, Chooser guess, std::uint8_t* out, std::int64_t draws, std::ptrdiff_t& trueCount,
          std::ptrdiff_t& guessedCount, const RuntimeCount& n)
{
    std::uint8_t discarded[2];
    trueCount = 0;
    guessedCount = 0;
    for (std::int64_t i = 0; i < draws; ++i) {
        std::ptrdiff_t guessed = 0;
        Draw<Rule>(truth.State, truth.Last, truth.Before, out, trueCount, n);
        Draw<Rule>(guess.State, guess.Last, guess.Before, discarded, guessed, n);
        guessedCount += guessed;
        if (SameChoices<Rule>(truth, guess))
            return true;
    }
    return false;
}

// The k of the draw that left the generator at `state`, doubled.
std::uint32_t TwiceChoiceAt(std::uint64_t state, const RuntimeCount& n)
{
    return n.TwiceRemainder((state >> 31) & 0xFFFFFFFEu);
}

// What a pass's list needs beyond the choices made one at a time.
struct ListMaking {
    RuntimeCount Count;
    const CandidateStream& Stream;
    std::uint8_t* Proposals;     // ChainCount blocks for each thread
    const std::uint64_t* Table;  // LookedUp's, or nullptr where the rule is worked out
    std::uint8_t* Scratch;
    std::int64_t& Draws;  // draws and choices of every stretch so far
    std::int64_t& Choices;
    double Expected;       // draws per choice until some were counted
    HelperThread* Helper;  // draws half of the stretches on the second core; nullptr on one thread
};

// ChainCount stretches' draws on one thread, `group` 0 the calling thread's and 1 the helper's.
template <VertexRule Rule>
void DrawStretches(Chooser* choosers, std::ptrdiff_t* counts, std::uint8_t* out, std::int64_t draws,
                   const ListMaking& making, int group)
{
    std::uint8_t* proposals = making.Proposals + group * ChainCount * ProposalBlock;
    if (making.Table)
        DrawSideBySide<Rule>(choosers, counts, out, draws, LookedUp{making.Table}, making.Stream, proposals);
    else
        DrawSideBySide<Rule>(choosers, counts, out, draws, WorkedOut{making.Count.TwiceN()}, making.Stream, proposals);
}

// `wanted` choices from `truth` on, to `out`; `truth` advances past them.
template <VertexRule Rule>
void MakeRest(std::uint8_t* out, std::int64_t wanted, Chooser& truth, const ListMaking& making)
{
    const RuntimeCount& n = making.Count;
    // Enough draws that the stretches make nearly all of the pass's choices, and so rarely more
    // than all of them that the stretch where that happens may be drawn again.
    const std::int64_t margin = wanted / 100 + 256;
    // At most two of at least three vertices are forbidden, so three draws a choice on average.
    const double drawsPerChoice =
        std::min(3.0, making.Choices > 0 ? static_cast<double>(making.Draws) / static_cast<double>(making.Choices)
                                         : making.Expected);
    // With a helper, a second group of stretches side by side on the other core.
    const int stretches = making.Helper ? 2 * ChainCount : ChainCount;
    const std::int64_t stretch =
        wanted > margin ? static_cast<std::int64_t>(static_cast<double>(wanted - margin) * drawsPerChoice) / stretches
                        : 0;
    if (stretch < ShortestStretch) {
        DrawChoices<Rule>(truth, out, wanted, n);
        return;
    }

    Chooser guesses[MaxStretches];
    for (int c = 0; c < stretches; ++c) {
        const std::int64_t first = c * stretch;
        if (c == 0) {
            guesses[c] = truth;
            continue;
        }
        // Both draws before the stretch allowed: right far more often than not.
        const std::uint64_t state = RandomStateAfter(truth.State, static_cast<std::uint64_t>(first));
        guesses[c] = Chooser{state, TwiceChoiceAt(state, n),
                             TwiceChoiceAt(RandomStateAfter(truth.State, static_cast<std::uint64_t>(first - 1)), n)};
    }
    Chooser ends[MaxStretches];
    std::copy(guesses, guesses + stretches, ends);
    std::ptrdiff_t counts[MaxStretches];
    if (making.Helper) {
        auto secondGroup = [&] {
            DrawStretches<Rule>(ends + ChainCount, counts + ChainCount, out + ChainCount * stretch, stretch, making, 1);
        };
        making.Helper->Offer(secondGroup);
        DrawStretches<Rule>(ends, counts, out, stretch, making, 0);
        making.Helper->Finish();
    } else {
        DrawStretches<Rule>(ends, counts, out, stretch, making, 0);
    }
    making.Draws += stretches * stretch;
    for (int c = 0; c < stretches; ++c)
        making.Choices += counts[c];

    // Joins, in order: `made` choices are final, `truth` is where they leave the chooser.
    std::int64_t made = 0;
    for (int c = 0; c < stretches; ++c) {
        std::uint8_t* drawn = out + c * stretch;
        std::ptrdiff_t trueCount = counts[c];
        std::ptrdiff_t fromGuess = 0;  // the first choice of the stretch's own that is true
        std::ptrdiff_t redrawn = 0;    // choices drawn again from the truth, in scratch_
        Chooser end = ends[c];
        if (!SameChoices<Rule>(guesses[c], truth)) {
            Chooser redraw = truth;
            std::ptrdiff_t guessed = 0;
            const bool met = Meet<Rule>(redraw, guesses[c], making.Scratch, stretch, redrawn, guessed, n);
            fromGuess = met ? guessed : counts[c];
            trueCount = redrawn + counts[c] - fromGuess;
            if (!met)
                end = redraw;
        }
        if (made + trueCount > wanted) {
            // More than the pass needs: the last ones come from where this stretch starts.
            DrawChoices<Rule>(truth, out + made, wanted - made, n);
            return;
        }
        // The stretch's own choices first: the redrawn ones may take the place they leave.
        std::memmove(out + made + redrawn, drawn + fromGuess, static_cast<std::size_t>(counts[c] - fromGuess));
        std::memcpy(out + made, making.Scratch, static_cast<std::size_t>(redrawn));
        made += trueCount;
        truth = end;
    }
    DrawChoices<Rule>(truth, out + made, wanted - made, n);
}

}  // namespace

VertexList::VertexList(VertexRule rule, std::int32_t vertices, double expectedDrawsPerChoice)
    : rule_(rule),
      vertices_(vertices),
      remainder_(static_cast<std::uint32_t>(std::max(vertices, 1))),
      stream_(static_cast<std::uint32_t>(std::max(vertices, 1))),
      proposals_(static_cast<std::size_t>(2 * ChainCount * ProposalBlock)),
      expectedDrawsPerChoice_(expectedDrawsPerChoice)
{
    if (vertices > MaxLookedUpVertices)
        return;
    lookedUp_ = true;
    for (std::int32_t k = 0; k < vertices; ++k) {
        std::uint64_t follows = 0;
        for (std::int32_t l = 0; l < vertices; ++l) {
            // The last rule's table holds the neighbours, forbidden after a repeat of l.
            const bool bit = rule == VertexRule::NotNeighbourAfterRepeat ? VertexForbidden(rule, k, l, l, vertices)
                                                                         : !VertexForbidden(rule, k, l, l, vertices);
            follows |= std::uint64_t{bit} << (2 * l);
        }
        table_[static_cast<std::size_t>(2 * k)] = follows;
    }
}

double VertexList::DrawsPerChoice(VertexRule rule, std::int32_t vertices)
{
    if (!VertexRuleRestricts(rule, vertices))
        return 1.0;
    const double n = vertices;
    switch (rule) {
    case VertexRule::NotSame:
    case VertexRule::NotNext:
    case VertexRule::NotSecondNext:
        return n / (n - 1.0);
    case VertexRule::NotNeighbour:
        return n / (n - 2.0);
    case VertexRule::Any:
    case VertexRule::NotNeighbourAfterRepeat:
        break;
    }
    return 1.0;
}

const std::uint8_t* VertexList::Make(std::int32_t counted, std::uint64_t& state, std::int32_t& lastVertex,
                                     std::int32_t& vertexBeforeLast, HelperThread* helper)
{
    const std::int32_t n = vertices_;
    // The stretches' provisional places may exceed the pass by the margin times the draws per choice.
    const std::size_t room = static_cast<std::size_t>(counted) * 4 + 4096;
    if (list_.size() < room) {
        list_.resize(room);
        scratch_.resize(room);
    }
    // Until the last two are real choices among these vertices (at the start, or after a vertex was
    // taken back), one choice at a time as the plain sweep makes it.
    std::int32_t made = 0;
    auto real = [n](std::int32_t index) { return index >= 0 && index < n; };
    while (made < counted && !(real(lastVertex) && real(vertexBeforeLast))) {
        std::int32_t k = RandomBelow(state, n);
        while (VertexForbidden(rule_, k, lastVertex, vertexBeforeLast, n))
            k = RandomBelow(state, n);
        vertexBeforeLast = lastVertex;
        lastVertex = k;
        list_[static_cast<std::size_t>(made++)] = static_cast<std::uint8_t>(2 * k);
    }
    if (made == counted)
        return list_.data();

    Chooser truth{state, static_cast<std::uint32_t>(2 * lastVertex), static_cast<std::uint32_t>(2 * vertexBeforeLast)};
    std::uint8_t* out = list_.data() + made;
    const std::int64_t wanted = counted - made;
    const ListMaking making{RuntimeCount{remainder_, static_cast<std::uint32_t>(2 * n)},
                            stream_,
                            proposals_.data(),
                            lookedUp_ ? table_.data() : nullptr,
                            scratch_.data(),
                            draws_,
                            choices_,
                            expectedDrawsPerChoice_,
                            helper};
    switch (rule_) {
    case VertexRule::Any:
        MakeRest<VertexRule::Any>(out, wanted, truth, making);
        break;
    case VertexRule::NotSame:
        MakeRest<VertexRule::NotSame>(out, wanted, truth, making);
        break;
    case VertexRule::NotNext:
        MakeRest<VertexRule::NotNext>(out, wanted, truth, making);
        break;
    case VertexRule::NotSecondNext:
        MakeRest<VertexRule::NotSecondNext>(out, wanted, truth, making);
        break;
    case VertexRule::NotNeighbour:
        MakeRest<VertexRule::NotNeighbour>(out, wanted, truth, making);
        break;
    case VertexRule::NotNeighbourAfterRepeat:
        MakeRest<VertexRule::NotNeighbourAfterRepeat>(out, wanted, truth, making);
        break;
    }
    state = truth.State;
    // The chains of most rules leave the before-last choice behind; the list holds it.
    vertexBeforeLast = counted >= 2 ? list_[static_cast<std::size_t>(counted - 2)] / 2 : lastVertex;
    lastVertex = static_cast<std::int32_t>(truth.Last / 2);
    return list_.data();
}

}  // namespace fast_sweep
