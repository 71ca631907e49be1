#pragma once
// The memory a poster needs, worked out before any work and held to --memory-limit, so that a poster
// too large for the machine is refused in one line instead of failing halfway.

#include <cstdint>
#include <optional>
#include <string>

struct RenderOptions;

// "512M", "2G", "1500000000": a whole number of bytes, or of KiB, MiB, GiB or TiB with the suffix
// K, M, G or T (either case, "KiB" and the like also taken); nullopt for anything else or for 0.
std::optional<std::uint64_t> ParseMemorySize(const std::string& text);

// Half the machine's physical memory (sysconf), or 1 GiB where it cannot be told.
std::uint64_t DefaultMemoryLimit();

// "1.0 GiB", "512 MiB", "300 KiB", "12 bytes".
std::string MemorySizeText(std::uint64_t bytes);

// The bytes the poster of `options` takes beyond the ordinary run's: its counts, a painted row and
// the PNG writer's buffers, and a second copy of the counts for a --grid that is not a regular file
// (`gridToStream`), which is kept in memory until it is written, and the colour sums of a poster
// painted by vertex (`colorSums`).
std::uint64_t PosterBytesNeeded(const RenderOptions& options, bool gridToStream, bool colorSums);

// Empty when the poster fits the limit (options' or the default), else the refusal's text.
std::string PosterMemoryRefusal(const RenderOptions& options, bool gridToStream, bool colorSums);
