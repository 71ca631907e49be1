// The vertices a stretch of draws proposes, many lanes wide: on every path this machine runs, each
// the plain draw's vertex, and the generator left where as many plain draws leave it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "candidate_stream.h"
#include "random.h"

namespace {

using namespace fast_sweep;

// Restores the default path when a test has chosen others.
class CandidatePathChoice : public testing::Test {
protected:
    void TearDown() override { UseCandidatePath(CandidatePaths().front()); }
};

TEST_F(CandidatePathChoice, EveryPathDrawsThePlainDrawsVertices)
{
    // Counts around the rows of every path (8, 16 and 32 lanes) and past them; states at the ends of
    // the generator's range as well as the one at load.
    const std::uint32_t vertexCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 31, 64, 99, 100, 128};
    const std::int64_t drawCounts[] = {0, 1, 7, 8, 15, 16, 31, 32, 33, 1000, 4099};
    const std::uint64_t states[] = {RandomStateAtLoad, 0, ~std::uint64_t{0}, 0x8000000000000000u, 0x123456789ABCDEFu};
    for (CandidatePath path : CandidatePaths()) {
        SCOPED_TRACE(std::string(CandidatePathName(path)));
        ASSERT_TRUE(UseCandidatePath(path));
        EXPECT_EQ(CandidatePathInUse(), path);
        for (std::uint32_t n : vertexCounts) {
            SCOPED_TRACE("vertices " + std::to_string(n));
            const CandidateStream stream(n);
            for (std::int64_t count : drawCounts) {
                for (std::uint64_t start : states) {
                    std::uint64_t plainState = start;
                    std::vector<std::uint8_t> plain;
                    for (std::int64_t i = 0; i < count; ++i)
                        plain.push_back(static_cast<std::uint8_t>(2 * RandomBelow(plainState, static_cast<int>(n))));
                    // One more byte than asked for, which must stay as it was.
                    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(count) + 1, 0xA5);
                    std::uint64_t state = start;
                    stream.Draw(state, drawn.data(), count);
                    EXPECT_EQ(state, plainState) << count << " draws from " << start;
                    EXPECT_EQ(drawn.back(), 0xA5) << count << " draws from " << start;
                    drawn.pop_back();
                    EXPECT_EQ(drawn, plain) << count << " draws from " << start;
                }
            }
        }
    }
}

TEST_F(CandidatePathChoice, TheScalarPathIsAlwaysThereAndTheWidestIsTheDefault)
{
    const std::vector<CandidatePath> paths = CandidatePaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), CandidatePath::Scalar);
    EXPECT_EQ(CandidatePathInUse(), paths.front());
#if defined(__x86_64__) && !defined(CGE_SWEEP_SCALAR)
    EXPECT_EQ(paths[paths.size() - 2], CandidatePath::Sse2);
#endif
#if defined(__aarch64__) && !defined(CGE_SWEEP_SCALAR)
    EXPECT_EQ(paths.front(), CandidatePath::Neon);
#endif
    // A path the machine does not run is refused and changes nothing.
    for (CandidatePath other : {CandidatePath::Neon, CandidatePath::Avx512, CandidatePath::Sse2}) {
        if (std::find(paths.begin(), paths.end(), other) == paths.end()) {
            EXPECT_FALSE(UseCandidatePath(other));
            EXPECT_EQ(CandidatePathInUse(), paths.front());
        }
    }
}

}  // namespace
