#pragma once
// The memory plan of --poster (poster_memory.h) as the command line's options ask for it.

#include <cstdint>
#include <string>

#include "poster_memory.h"

struct RenderOptions;

// The bytes the poster of `options` takes beyond the ordinary run's: its counts, a painted row and
// the PNG writer's buffers, and a second copy of the counts for a --grid that is not a regular file
// (`gridToStream`), which is kept in memory until it is written, and the colour sums of a poster
// painted by vertex (`colorSums`).
std::uint64_t PosterBytesNeeded(const RenderOptions& options, bool gridToStream, bool colorSums);

// Empty when the poster fits the limit (options' or the default), else the refusal's text.
std::string PosterMemoryRefusal(const RenderOptions& options, bool gridToStream, bool colorSums);
