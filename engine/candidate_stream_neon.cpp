// The candidate lanes on 64-bit ARM, where NEON belongs to the base instruction set: two lanes a
// register, four registers side by side. NEON has no 64 x 64-bit multiply; vmull_u32 gives the
// 64-bit products of 32-bit halves, three of which make the low 64 bits of the generator's step.

#include "candidate_stream_paths.h"

#ifdef CGE_CANDIDATES_NEON

#include <arm_neon.h>

namespace fast_sweep::candidate_paths {

namespace {

constexpr int Registers = 4;
constexpr int Lanes = 2;
constexpr int Row = Registers * Lanes;

// s * m in each lane; mLow and mHigh are m's 32-bit halves.
inline uint64x2_t Multiply64(uint64x2_t s, uint32x2_t mLow, uint32x2_t mHigh)
{
    const uint32x2_t sLow = vmovn_u64(s);
    const uint32x2_t sHigh = vshrn_n_u64(s, 32);
    const uint64x2_t cross = vmlal_u32(vmull_u32(sLow, mHigh), sHigh, mLow);
    return vaddq_u64(vmull_u32(sLow, mLow), vshlq_n_u64(cross, 32));
}

// 2 (r % n) from each lane's state, as FastRemainder::TwiceRemainder works it out.
inline uint32x2_t TwiceVertex(uint64x2_t s, uint32x2_t magic, int64x2_t negativeShift, uint32x2_t twiceN)
{
    const uint32x2_t twiceR = vand_u32(vshrn_n_u64(s, 31), vdup_n_u32(0xFFFFFFFEu));
    const uint32x2_t quotient = vmovn_u64(vshlq_u64(vmull_u32(twiceR, magic), negativeShift));
    return vmls_u32(twiceR, quotient, twiceN);
}

}  // namespace

// Register r's lanes hold draws 2r and 2r + 1 of each row: narrowing keeps the order.
std::int64_t DrawNeon(const CandidateConstants& constants, std::uint64_t state, std::uint8_t* out, std::int64_t count)
{
    const std::int64_t rows = count / Row;
    uint64x2_t s[Registers];
    const uint64x2_t start = vdupq_n_u64(state);
    for (int r = 0; r < Registers; ++r) {
        const uint64x2_t m = vld1q_u64(constants.JumpMultiplier + r * Lanes);
        const uint64x2_t c = vld1q_u64(constants.JumpIncrement + r * Lanes);
        s[r] = vaddq_u64(Multiply64(start, vmovn_u64(m), vshrn_n_u64(m, 32)), c);
    }
    const uint64x2_t stepM = vdupq_n_u64(constants.JumpMultiplier[Row - 1]);
    const uint32x2_t stepLow = vmovn_u64(stepM);
    const uint32x2_t stepHigh = vshrn_n_u64(stepM, 32);
    const uint64x2_t stepC = vdupq_n_u64(constants.JumpIncrement[Row - 1]);
    const uint32x2_t magic = vdup_n_u32(static_cast<std::uint32_t>(constants.Magic));
    const int64x2_t negativeShift = vdupq_n_s64(-static_cast<std::int64_t>(constants.Shift));
    const uint32x2_t twiceN = vdup_n_u32(constants.TwiceCount);
    for (std::int64_t i = 0; i < rows; ++i) {
        uint32x2_t k[Registers];
        for (int r = 0; r < Registers; ++r) {
            k[r] = TwiceVertex(s[r], magic, negativeShift, twiceN);
            s[r] = vaddq_u64(Multiply64(s[r], stepLow, stepHigh), stepC);
        }
        const uint16x8_t words = vcombine_u16(vmovn_u32(vcombine_u32(k[0], k[1])), vmovn_u32(vcombine_u32(k[2], k[3])));
        vst1_u8(out + i * Row, vmovn_u16(words));
    }
    return rows * Row;
}

}  // namespace fast_sweep::candidate_paths

#endif
