/*
 * Selects the vector path that turns generator states into doubled vertex candidates, and runs it.
 * The path table is built once, widest first, and pathInUse indexes it; Draw lets the chosen path
 * fill whole rows, advances the state by what it wrote, and finishes the tail one draw at a time.
 */
#include "candidate_stream.h"

#include <atomic>

#include "candidate_stream_paths.h"
#include "random.h"

namespace fast_sweep {

namespace {

using candidate_paths::DrawRows;

struct PathEntry {
    CandidatePath Path;
    DrawRows Draw;  // nullptr: one draw at a time
};

// Widest first: the first one the processor runs is the default.
std::vector<PathEntry> AvailablePaths()
{
    std::vector<PathEntry> paths;
#ifdef CGE_CANDIDATES_X86
    if (candidate_paths::HasAvx512())
        paths.push_back({CandidatePath::Avx512, candidate_paths::DrawAvx512});
    if (candidate_paths::HasAvx2())
        paths.push_back({CandidatePath::Avx2, candidate_paths::DrawAvx2});
    paths.push_back({CandidatePath::Sse2, candidate_paths::DrawSse2});
#endif
#ifdef CGE_CANDIDATES_NEON
    paths.push_back({CandidatePath::Neon, candidate_paths::DrawNeon});
#endif
    // Last and always present, with no row function, so Draw falls to its plain loop throughout.
    paths.push_back({CandidatePath::Scalar, nullptr});
    return paths;
}

const std::vector<PathEntry>& Paths()
{
    // Built on first use; a function-local static is initialised once even when threads race to
    // it.
    static const std::vector<PathEntry> paths = AvailablePaths();
    return paths;
}

// The index in Paths() of the path in use.
std::atomic<std::size_t> pathInUse{0};

}  // namespace

CandidateStream::CandidateStream(std::uint32_t vertices) : constants_{}, remainder_(vertices)
{
    std::uint64_t multiplier = 1;
    std::uint64_t increment = 0;
    // Composes the step o + 1 times, wrapping mod 2^64: o = 0 gives a and c, o = 1 gives a^2 and a
    // c + c, the generator two draws ahead.
    for (int o = 0; o < CandidateConstants::MaxLanes; ++o) {
        multiplier *= RandomMultiplier;
        increment = increment * RandomMultiplier + RandomIncrement;
        constants_.JumpMultiplier[o] = multiplier;
        constants_.JumpIncrement[o] = increment;
    }
    constants_.Magic = remainder_.Magic();
    // The plus one undoes the doubled numerator: (2r x Magic) >> (shift + 1) is r / n, and 2r
    // minus that times 2n is 2 (r % n).
    constants_.Shift = remainder_.Shift() + 1;
    constants_.TwiceCount = 2 * vertices;
}

void CandidateStream::Draw(std::uint64_t& state, std::uint8_t* out, std::int64_t count) const
{
    std::int64_t done = 0;
    if (const DrawRows rows = Paths()[pathInUse.load(std::memory_order_relaxed)].Draw) {
        done = rows(constants_, state, out, count);
        state = RandomStateAfter(state, static_cast<std::uint64_t>(done));
    }
    for (; done < count; ++done) {
        state = state * RandomMultiplier + RandomIncrement;
        // Keeps state bits 32 to 62 moved up one place: twice a 31-bit r, below 2^32.
        out[done] = static_cast<std::uint8_t>(remainder_.TwiceRemainder((state >> 31) & 0xFFFFFFFEu));
    }
}

std::vector<CandidatePath> CandidatePaths()
{
    std::vector<CandidatePath> paths;
    for (const PathEntry& entry : Paths())
        paths.push_back(entry.Path);
    return paths;
}

std::string_view CandidatePathName(CandidatePath path)
{
    switch (path) {
    case CandidatePath::Scalar:
        return "scalar";
    case CandidatePath::Sse2:
        return "sse2";
    case CandidatePath::Avx2:
        return "avx2";
    case CandidatePath::Avx512:
        return "avx512";
    case CandidatePath::Neon:
        return "neon";
    }
    return "unknown";
}

bool UseCandidatePath(CandidatePath path)
{
    const std::vector<PathEntry>& paths = Paths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].Path == path) {
            pathInUse.store(i, std::memory_order_relaxed);
            return true;
        }
    }
    // Unknown to this machine: the path in use stays as it was.
    return false;
}

CandidatePath CandidatePathInUse()
{
    return Paths()[pathInUse.load(std::memory_order_relaxed)].Path;
}

}  // namespace fast_sweep
