// The candidate lanes on x86-64: SSE2 (every x86-64 processor), AVX2 and AVX-512, the latter two
// compiled for their instruction sets function by function and called only where the processor
// has them, so that the program still runs on a baseline x86-64.
//
// Each path keeps four registers of generator states, so that four independent multiplies are in
// flight. A lane's place in the row is chosen so that packing the four registers' candidates to
// bytes puts every candidate at its draw: Offset() names it.

#include "candidate_stream_paths.h"

#ifdef CGE_CANDIDATES_X86

#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start from a deliberately undefined register, which
// -Wmaybe-uninitialized reports wherever they are inlined (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace fast_sweep::candidate_paths {

namespace {

constexpr int Registers = 4;

// The 64-bit product s * m in each lane from three 32 x 32-bit multiplies: the high halves' product
// falls beyond 64 bits. `mHigh` is m >> 32.
inline __m128i Multiply64(__m128i s, __m128i m, __m128i mHigh)
{
    const __m128i low = _mm_mul_epu32(s, m);
    const __m128i cross = _mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(s, 32), m), _mm_mul_epu32(s, mHigh));
    return _mm_add_epi64(low, _mm_slli_epi64(cross, 32));
}

// 2 (r % n) from the state of each lane, in its low 32 bits: twiceR = 2 r < 2^32 and the magic
// number is below 2^32, so one 32 x 32-bit multiply forms the quotient, another its product with 2n.
inline __m128i TwiceVertex(__m128i s, __m128i evenMask, __m128i magic, __m128i shift, __m128i twiceN)
{
    const __m128i twiceR = _mm_and_si128(_mm_srli_epi64(s, 31), evenMask);
    const __m128i quotient = _mm_srl_epi64(_mm_mul_epu32(twiceR, magic), shift);
    return _mm_sub_epi64(twiceR, _mm_mul_epu32(quotient, twiceN));
}

// Four registers' low dwords (each below 256) to bytes, within each 128-bit half:
// a = r0 | r1 << 32 and b = r2 | r3 << 32 hold the dwords r0.0 r1.0 r0.1 r1.1 and r2.0 r3.0 r2.1 r3.1,
// and the two saturating packs keep that order.
constexpr int SseOffset(int reg, int lane)
{
    return (reg / 2) * 4 + lane * 2 + reg % 2;
}

__attribute__((target("avx2"))) inline __m256i Multiply64(__m256i s, __m256i m, __m256i mHigh)
{
    const __m256i low = _mm256_mul_epu32(s, m);
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(s, 32), m), _mm256_mul_epu32(s, mHigh));
    return _mm256_add_epi64(low, _mm256_slli_epi64(cross, 32));
}

__attribute__((target("avx2"))) inline __m256i TwiceVertex(__m256i s, __m256i evenMask, __m256i magic, __m128i shift,
                                                           __m256i twiceN)
{
    const __m256i twiceR = _mm256_and_si256(_mm256_srli_epi64(s, 31), evenMask);
    const __m256i quotient = _mm256_srl_epi64(_mm256_mul_epu32(twiceR, magic), shift);
    return _mm256_sub_epi64(twiceR, _mm256_mul_epu32(quotient, twiceN));
}

__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl"))) inline __m512i
TwiceVertex(__m512i s, __m512i evenMask, __m512i magic, __m128i shift, __m512i twiceN)
{
    const __m512i twiceR = _mm512_and_si512(_mm512_srli_epi64(s, 31), evenMask);
    const __m512i quotient = _mm512_srl_epi64(_mm512_mul_epu32(twiceR, magic), shift);
    return _mm512_sub_epi64(twiceR, _mm512_mul_epu32(quotient, twiceN));
}

}  // namespace

bool HasAvx2()
{
    return __builtin_cpu_supports("avx2");
}

bool HasAvx512()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}

std::int64_t DrawSse2(const CandidateConstants& constants, std::uint64_t state, std::uint8_t* out, std::int64_t count)
{
    constexpr int lanes = 2;
    constexpr int row = Registers * lanes;
    const std::int64_t rows = count / row;
    __m128i s[Registers];
    for (int r = 0; r < Registers; ++r) {
        const int o0 = SseOffset(r, 0), o1 = SseOffset(r, 1);
        const __m128i m = _mm_set_epi64x(static_cast<long long>(constants.JumpMultiplier[o1]),
                                         static_cast<long long>(constants.JumpMultiplier[o0]));
        const __m128i c = _mm_set_epi64x(static_cast<long long>(constants.JumpIncrement[o1]),
                                         static_cast<long long>(constants.JumpIncrement[o0]));
        s[r] = _mm_add_epi64(Multiply64(_mm_set1_epi64x(static_cast<long long>(state)), m, _mm_srli_epi64(m, 32)), c);
    }
    const __m128i stepM = _mm_set1_epi64x(static_cast<long long>(constants.JumpMultiplier[row - 1]));
    const __m128i stepMHigh = _mm_srli_epi64(stepM, 32);
    const __m128i stepC = _mm_set1_epi64x(static_cast<long long>(constants.JumpIncrement[row - 1]));
    const __m128i evenMask = _mm_set1_epi64x(0xFFFFFFFEll);
    const __m128i magic = _mm_set1_epi64x(static_cast<long long>(constants.Magic));
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(constants.Shift));
    const __m128i twiceN = _mm_set1_epi64x(constants.TwiceCount);
    for (std::int64_t i = 0; i < rows; ++i) {
        __m128i k[Registers];
        for (int r = 0; r < Registers; ++r) {
            k[r] = TwiceVertex(s[r], evenMask, magic, shift, twiceN);
            s[r] = _mm_add_epi64(Multiply64(s[r], stepM, stepMHigh), stepC);
        }
        const __m128i a = _mm_or_si128(k[0], _mm_slli_epi64(k[1], 32));
        const __m128i b = _mm_or_si128(k[2], _mm_slli_epi64(k[3], 32));
        const __m128i words = _mm_packs_epi32(a, b);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * row), _mm_packus_epi16(words, words));
    }
    return rows * row;
}

// As SSE2's in each 128-bit half; the upper half's bytes follow the lower's.
__attribute__((target("avx2"))) std::int64_t DrawAvx2(const CandidateConstants& constants, std::uint64_t state,
                                                      std::uint8_t* out, std::int64_t count)
{
    constexpr int lanes = 4;
    constexpr int row = Registers * lanes;
    auto offset = [](int reg, int lane) { return (lane / 2) * 8 + SseOffset(reg, lane % 2); };
    const std::int64_t rows = count / row;
    __m256i s[Registers];
    for (int r = 0; r < Registers; ++r) {
        long long m[lanes], c[lanes];
        for (int lane = 0; lane < lanes; ++lane) {
            m[lane] = static_cast<long long>(constants.JumpMultiplier[offset(r, lane)]);
            c[lane] = static_cast<long long>(constants.JumpIncrement[offset(r, lane)]);
        }
        const __m256i mv = _mm256_set_epi64x(m[3], m[2], m[1], m[0]);
        const __m256i cv = _mm256_set_epi64x(c[3], c[2], c[1], c[0]);
        s[r] = _mm256_add_epi64(
            Multiply64(_mm256_set1_epi64x(static_cast<long long>(state)), mv, _mm256_srli_epi64(mv, 32)), cv);
    }
    const __m256i stepM = _mm256_set1_epi64x(static_cast<long long>(constants.JumpMultiplier[row - 1]));
    const __m256i stepMHigh = _mm256_srli_epi64(stepM, 32);
    const __m256i stepC = _mm256_set1_epi64x(static_cast<long long>(constants.JumpIncrement[row - 1]));
    const __m256i evenMask = _mm256_set1_epi64x(0xFFFFFFFEll);
    const __m256i magic = _mm256_set1_epi64x(static_cast<long long>(constants.Magic));
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(constants.Shift));
    const __m256i twiceN = _mm256_set1_epi64x(constants.TwiceCount);
    for (std::int64_t i = 0; i < rows; ++i) {
        __m256i k[Registers];
        for (int r = 0; r < Registers; ++r) {
            k[r] = TwiceVertex(s[r], evenMask, magic, shift, twiceN);
            s[r] = _mm256_add_epi64(Multiply64(s[r], stepM, stepMHigh), stepC);
        }
        const __m256i a = _mm256_or_si256(k[0], _mm256_slli_epi64(k[1], 32));
        const __m256i b = _mm256_or_si256(k[2], _mm256_slli_epi64(k[3], 32));
        const __m256i words = _mm256_packs_epi32(a, b);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        // Bytes 0-7 and 16-23 hold the row: the two quadwords side by side.
        const __m256i joined = _mm256_permute4x64_epi64(bytes, 0b1000);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * row), _mm256_castsi256_si128(joined));
    }
    return rows * row;
}

// AVX-512 has the 64-bit multiply itself and packs a register's eight quadwords to bytes in order.
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl"))) std::int64_t
DrawAvx512(const CandidateConstants& constants, std::uint64_t state, std::uint8_t* out, std::int64_t count)
{
    constexpr int lanes = 8;
    constexpr int row = Registers * lanes;
    const std::int64_t rows = count / row;
    __m512i s[Registers];
    const __m512i start = _mm512_set1_epi64(static_cast<long long>(state));
    for (int r = 0; r < Registers; ++r) {
        const __m512i m = _mm512_loadu_si512(constants.JumpMultiplier + r * lanes);
        const __m512i c = _mm512_loadu_si512(constants.JumpIncrement + r * lanes);
        s[r] = _mm512_add_epi64(_mm512_mullo_epi64(start, m), c);
    }
    const __m512i stepM = _mm512_set1_epi64(static_cast<long long>(constants.JumpMultiplier[row - 1]));
    const __m512i stepC = _mm512_set1_epi64(static_cast<long long>(constants.JumpIncrement[row - 1]));
    const __m512i evenMask = _mm512_set1_epi64(0xFFFFFFFEll);
    const __m512i magic = _mm512_set1_epi64(static_cast<long long>(constants.Magic));
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(constants.Shift));
    const __m512i twiceN = _mm512_set1_epi64(constants.TwiceCount);
    for (std::int64_t i = 0; i < rows; ++i) {
        __m128i bytes[Registers];
        for (int r = 0; r < Registers; ++r) {
            bytes[r] = _mm512_cvtepi64_epi8(TwiceVertex(s[r], evenMask, magic, shift, twiceN));
            s[r] = _mm512_add_epi64(_mm512_mullo_epi64(s[r], stepM), stepC);
        }
        std::uint8_t* at = out + i * row;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi64(bytes[0], bytes[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16), _mm_unpacklo_epi64(bytes[2], bytes[3]));
    }
    return rows * row;
}

}  // namespace fast_sweep::candidate_paths

#endif
