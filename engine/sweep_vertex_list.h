#pragma once
// The vertex choices of a pass under a restricting rule, made before the walk. With redraws, where a
// walker's segment starts in the generator's sequence depends on every earlier choice; but the
// choices do not depend on the point, so the fast sweep makes the pass's list first and its walkers
// read it (VertexSource::Listed). The list is made the same way the walk is: several stretches of
// draws side by side, each from a guess of the last two vertices where it starts, joined afterwards.
// A stretch whose guess was wrong is redrawn from the true state only until the two meet: from the
// same draw on, with the same last two vertices, both make the same choices. Within a stretch the
// generator's proposals are drawn first, many lanes wide (candidate_stream.h), and the rule then
// scans them.

#include <array>
#include <cstdint>
#include <vector>

#include "candidate_stream.h"
#include "fast_remainder.h"
#include "vertex_rules.h"

class HelperThread;

namespace fast_sweep {

class VertexList {
public:
    // For a sweep under `rule` among `vertices` vertices, a rule that restricts them. The draws a
    // choice takes on average plan the first pass's stretches; later passes use what earlier
    // ones took. Any estimate gives the same list, a good one gives it sooner.
    VertexList(VertexRule rule, std::int32_t vertices, double expectedDrawsPerChoice);

    // The average the rule's redraws come to when every vertex is equally likely to be drawn;
    // a lower bound where the rule forbids only after a repeat.
    static double DrawsPerChoice(VertexRule rule, std::int32_t vertices);

    // The next `counted` choices, as indices of the vertices' x in the vertex table; the generator
    // state and the last two vertices advance exactly as the plain sweep's would. With a helper
    // thread, half of the stretches are drawn there; the list is the same.
    const std::uint8_t* Make(std::int32_t counted, std::uint64_t& state, std::int32_t& lastVertex,
                             std::int32_t& vertexBeforeLast, HelperThread* helper = nullptr);

private:
    VertexRule rule_;
    std::int32_t vertices_;
    FastRemainder remainder_;
    std::vector<std::uint8_t> list_;
    std::vector<std::uint8_t> scratch_;
    // The stretches' proposals, drawn many lanes wide before the rule scans them.
    CandidateStream stream_;
    std::vector<std::uint8_t> proposals_;
    // Up to this many vertices the rule is looked up in a table (LookedUp in sweep_vertex_list.cpp).
    static constexpr std::int32_t MaxLookedUpVertices = 32;
    bool lookedUp_ = false;
    std::array<std::uint64_t, 2 * MaxLookedUpVertices> table_{};
    // Draws and choices so far among the stretches: their ratio plans the next pass's draws.
    std::int64_t draws_ = 0;
    std::int64_t choices_ = 0;
    double expectedDrawsPerChoice_;
};

}  // namespace fast_sweep
