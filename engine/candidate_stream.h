#pragma once
// The vertices that a stretch of draws proposes, before a restricting rule looks at them. Each
// redraw takes the generator's next value whatever the rule, so the proposals of a stretch do not
// depend on the choices: they are worked out many lanes wide (lane i starting from the generator
// jumped i draws ahead, every lane stepping by the jump of one row of lanes), and the rule then
// scans them one after the other. The lanes' 64-bit multiplies are put together from the vector
// unit's 32 x 32-bit ones where it has no wider multiply, and the remainder is FastRemainder's
// multiply-shift; every path gives exactly what the plain loop gives.
//
// Which path a process uses is chosen once, the widest this processor runs; tests can name the
// paths this machine has and choose each in turn.

#include <cstdint>
#include <string_view>
#include <vector>

#include "fast_remainder.h"

namespace fast_sweep {

enum class CandidatePath { Scalar, Sse2, Avx2, Avx512, Neon };

// What every path needs: the reduction of a state to a doubled vertex, and the generator's jumps.
struct CandidateConstants {
    static constexpr int MaxLanes = 64;
    // The generator after o + 1 draws from s is s * JumpMultiplier[o] + JumpIncrement[o].
    std::uint64_t JumpMultiplier[MaxLanes];
    std::uint64_t JumpIncrement[MaxLanes];
    std::uint64_t Magic;       // FastRemainder's, for 2r and 2n
    std::uint32_t Shift;       // FastRemainder's shift plus one: the doubled numerator
    std::uint32_t TwiceCount;  // 2n
};

class CandidateStream {
public:
    // For `vertices` vertices, 1 to 128 (a doubled vertex fits a byte).
    explicit CandidateStream(std::uint32_t vertices);

    // out[i] = 2 k for the vertex k that draw i of the next `count` draws from `state` proposes,
    // k = (generator result) % n exactly as the plain sweep draws it; `state` advances past them.
    void Draw(std::uint64_t& state, std::uint8_t* out, std::int64_t count) const;

private:
    CandidateConstants constants_;
    FastRemainder remainder_;
};

// The paths this machine runs, the one used by default first; the scalar one is always among them.
std::vector<CandidatePath> CandidatePaths();

std::string_view CandidatePathName(CandidatePath path);

// Every stream draws with `path` from now on, when the machine runs it; returns whether it does.
// For tests, before sweeps start: a sweep under way may see either path (both give the same).
bool UseCandidatePath(CandidatePath path);

CandidatePath CandidatePathInUse();

}  // namespace fast_sweep
