#pragma once
// The memory a poster needs, worked out before any work and held to a limit (by default half the
// machine's memory), so that a poster too large for the machine is refused in one line instead of
// failing halfway. The renderer's --memory-limit and the window's Render Poster both plan with it.

#include <cstdint>
#include <optional>
#include <string>

// "512M", "2G", "1500000000": a whole number of bytes, or of KiB, MiB, GiB or TiB with the suffix
// K, M, G or T (either case, "KiB" and the like also taken); nullopt for anything else or for 0.
std::optional<std::uint64_t> ParseMemorySize(const std::string& text);

// Half the machine's physical memory (sysconf), or 1 GiB where it cannot be told.
std::uint64_t DefaultMemoryLimit();

// "1.0 GiB", "512 MiB", "300 KiB", "12 bytes".
std::string MemorySizeText(std::uint64_t bytes);

// The bytes a poster of factor K takes beyond the ordinary run's: its counts, and when it is
// written as PNG (`pngBits` 8 or 16; 0 for none) a painted row and the PNG writer's buffers, and
// `gridCopies` further copies of the counts (a --grid kept in memory until it is written), and the
// colour sums of a PNG painted by vertex (`colorSums`).
std::uint64_t PosterBytesNeeded(std::int32_t factor, std::int32_t pngBits, std::int32_t gridCopies = 0,
                                bool colorSums = false);

// Empty when `needed` fits `limit`, else the refusal's line: "<what> needs 245 MiB of memory, more
// than the limit of 200 MiB (<limitSource>)".
std::string MemoryRefusal(const std::string& what, std::uint64_t needed, std::uint64_t limit,
                          const std::string& limitSource);
