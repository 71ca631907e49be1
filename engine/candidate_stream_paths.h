#pragma once
// The lanes of each candidate path, for candidate_stream.cpp alone. Each writes whole rows of its
// lanes, the candidates of the first draws of `count` from `state`, and returns how many it wrote;
// the caller draws the rest one at a time and advances the state.

#include <cstdint>

#include "candidate_stream.h"

namespace fast_sweep::candidate_paths {

using DrawRows = std::int64_t (*)(const CandidateConstants& constants, std::uint64_t state, std::uint8_t* out,
                                  std::int64_t count);

#if defined(__x86_64__) && !defined(CGE_SWEEP_SCALAR)
#define CGE_CANDIDATES_X86 1
// Baseline x86-64: two lanes a register.
std::int64_t DrawSse2(const CandidateConstants& constants, std::uint64_t state, std::uint8_t* out, std::int64_t count);
// Compiled for AVX2 and AVX-512 (F, DQ, BW, VL), called only where the processor has them.
std::int64_t DrawAvx2(const CandidateConstants& constants, std::uint64_t state, std::uint8_t* out, std::int64_t count);
std::int64_t DrawAvx512(const CandidateConstants& constants, std::uint64_t state, std::uint8_t* out,
                        std::int64_t count);
bool HasAvx2();
bool HasAvx512();
#endif

#if defined(__aarch64__) && defined(__ARM_NEON) && !defined(CGE_SWEEP_SCALAR)
#define CGE_CANDIDATES_NEON 1
std::int64_t DrawNeon(const CandidateConstants& constants, std::uint64_t state, std::uint8_t* out, std::int64_t count);
#endif

}  // namespace fast_sweep::candidate_paths
