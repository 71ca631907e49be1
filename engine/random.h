#pragma once
// The generator that chooses the vertices: a 64-bit linear congruential generator whose results
// are bits 32 to 62 of the state. An exploration's state starts at RandomStateAtLoad and is never
// seeded again.

#include <cstdint>

inline constexpr std::uint64_t RandomStateAtLoad = 22695478;      // 0x015A4E36
inline constexpr std::uint64_t RandomMultiplier = 1486058704437;  // 0x0000015A00004E35
inline constexpr std::uint64_t RandomIncrement = 1;

// 0 to 2,147,483,647; advances `state`.
std::int32_t NextRandom(std::uint64_t& state);

// 0 to n - 1, or 0 without drawing when n is 0.
std::int32_t RandomBelow(std::uint64_t& state, std::int32_t n);

// The state after `steps` further draws, computed in O(log steps).
std::uint64_t RandomStateAfter(std::uint64_t state, std::uint64_t steps);
