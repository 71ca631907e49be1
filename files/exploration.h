#pragma once
// An exploration: everything the program's future depends on, so that a saved one reopened
// continues bit for bit as if the program had never been closed. Its file is a small JSON document
// (docs/exploration-format.md) with the hit grid and the vertex credits zlib-compressed and
// base64-encoded.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "chaos_model.h"
#include "pitch_mapping.h"
#include "slider_scales.h"
#include "sound_settings.h"
#include "sweep.h"
#include "vertex_credits.h"
#include "vertex_palette.h"

// What the window shows beside the model: the colour item chosen (a playback changes the scheme
// but not the item; 0 to 10 the radio group's, then the schemes by vertex, picture_painter.h) and
// the two read-outs, which Reset sets to 0 although MaxHits is 1.
struct ExplorationView {
    std::int32_t ColorItem = 0;
    double ShownIterations = 0;
    double ShownMaxHits = 0;

    bool operator==(const ExplorationView&) const = default;
};

struct Exploration {
    TChaosModel Model;
    std::uint64_t Generator = 0;
    SoundSettings Sound;
    ExplorationView View;
    // Which vertex made which hit since the last Reset, and the colours the schemes by vertex
    // give each vertex slot.
    VertexCredits Credits;
    VertexPalette Palette = DefaultVertexPalette();
    // The iterations of a pass in hundred thousands (1 to MostQuality), as chaosgame-render
    // --quality last ran them; the window runs 1.
    std::int32_t Quality = 1;

    bool operator==(const Exploration&) const = default;
};

inline constexpr std::string_view ExplorationFormatName = "chaos-game-exploration";
inline constexpr std::int32_t ExplorationFormatVersion = 2;

// The bytes zlib makes at most of `bytes` bytes (zlib's compressBound), and their base64 text.
constexpr std::size_t ZlibBound(std::size_t bytes)
{
    return bytes + (bytes >> 12) + (bytes >> 14) + (bytes >> 25) + 13;
}
constexpr std::size_t Base64Size(std::size_t bytes)
{
    return (bytes + 2) / 3 * 4;
}
// The largest document the program can write: the grid and the credits of all 100 vertices as
// numbers that do not compress at all (4 bytes a cell each), and everything else, well under 64 KiB.
// A swept exploration is far smaller: 100 vertices after the whole slider range about 14 MB, after
// five such runs 20 MB (the credits grow with the counts); 3 vertices about 1.3 MB.
inline constexpr std::size_t ExplorationLargestDocument =
    Base64Size(ZlibBound(std::size_t(CellCount) * 4)) +
    Base64Size(ZlibBound(std::size_t(VertexSlots) * CellCount * 4)) + 64 * 1024;
// Every document the program writes can be read back; a file beyond this is no exploration, and is
// refused before it is read (the reader then holds a few times this in memory at most).
inline constexpr std::size_t ExplorationMaxBytes = 136 * 1024 * 1024;
static_assert(ExplorationLargestDocument <= ExplorationMaxBytes);
// JSON values (numbers, texts, lists, groups and keys) a document may hold; one has about 600.
inline constexpr std::size_t ExplorationMaxValues = 10000;

// The most passes one Run can make: From at its lowest, To at its highest, the finest Step, and
// one more for the rounding of the multipliers' sums.
inline constexpr std::int64_t LargestRunPasses =
    (std::int64_t(DistanceToSlider.Max) * std::int64_t(DistanceStepSlider.Divisor) /
         std::int64_t(DistanceToSlider.Divisor) -
     std::int64_t(DistanceFromSlider.Min) * std::int64_t(DistanceStepSlider.Divisor) /
         std::int64_t(DistanceFromSlider.Divisor)) /
        DistanceStepSlider.Min +
    2;
// The largest iteration count a document may hold: one more Run, however large, must not take the
// 64-bit count beyond its range.
inline constexpr std::int64_t ExplorationMaxIterationCount = INT64_MAX - LargestRunPasses * IterationsPerPass;
static_assert(LargestRunPasses == 1992 && ExplorationMaxIterationCount == 9223372036655575807);
// The same for an exploration whose runs have `quality` times the iterations per pass.
constexpr std::int64_t ExplorationMaxIterationCountAt(std::int32_t quality)
{
    return INT64_MAX - LargestRunPasses * IterationsPerPass * std::int64_t(quality);
}

// The grid as 250,000 little-endian int32 in the model's x-major order, whatever the machine: what
// a saved exploration compresses and chaosgame-render --grid writes.
std::string GridAsBytes(const TChaosModel& model);

// The document for `exploration`, as UTF-8 text.
std::string WriteExploration(const Exploration& exploration);

struct ExplorationReadResult {
    std::unique_ptr<Exploration> Value;  // null when the text is not a valid exploration
    std::string Problem;                 // then one sentence saying why, for an error box
};

// Reads and checks a whole document; nothing is taken from a document with any fault.
ExplorationReadResult ReadExploration(std::string_view text);
