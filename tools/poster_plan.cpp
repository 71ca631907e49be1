/*
 * Maps the command line's options onto the poster memory estimate and its refusal text.
 */
#include "poster_plan.h"

#include "render_options.h"

std::uint64_t PosterBytesNeeded(const RenderOptions& options, bool gridToStream, bool colorSums)
{
    if (!options.Poster)
        return 0;
    // The PNG argument is 16 with --png16, 8 for a plain PNG and 0 without --png. The grid copy
    // counts only when --grid is given and goes to a stream.
    return PosterBytesNeeded(*options.Poster, options.PngPath ? (options.Png16 ? 16 : 8) : 0,
                             options.GridPath && gridToStream ? 1 : 0, colorSums);
}

std::string PosterMemoryRefusal(const RenderOptions& options, bool gridToStream, bool colorSums)
{
    const std::uint64_t limit = options.MemoryLimit.value_or(DefaultMemoryLimit());
    return MemoryRefusal(
        "--poster " + std::to_string(options.Poster.value_or(0)), PosterBytesNeeded(options, gridToStream, colorSums),
        limit, options.MemoryLimit ? "--memory-limit" : "--memory-limit, by default half the machine's memory");
}
