#pragma once
// The schemes that colour each hit by the vertex that made it, from the credits of a sweep
// (vertex_credits.h) and a palette (vertex_palette.h). They stand apart from the eleven schemes of
// color_schemes.h, which the colour radio group offers; these are offered on their own.
//
// Per pixel, for a cell of count n (cells without hits are black): the cell's mean colour is its
// colour sums (vertex_color_sums.h) divided by n, where hits without a credit (made before credits
// were kept, as in an older exploration) count as UncreditedGray. A cell hit by one vertex only
// thus has exactly that vertex's colour, and a cell without credits is grey. Each channel is the
// mean times a brightness b from 0 to 1, rounded to the nearest whole number:
//   "By Vertex":          b = (ln(1 + n) / ln(1 + MaxHits))^(1 / VertexSchemeGamma), as flame
//                         renderers brighten by the log of the density: faint parts stay visible,
//                         and the cells at MaxHits show their colour in full;
//   "By Vertex, Linear":  b = n x ColorMultiplier / MaxHits, at most 1 (at least 0).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chaos_model.h"
#include "color.h"
#include "pixel_sink.h"
#include "vertex_color_sums.h"
#include "vertex_credits.h"
#include "vertex_palette.h"

inline constexpr double VertexSchemeGamma = 2.2;
inline constexpr TColor UncreditedGray = RgbColor(128, 128, 128);

// How a scheme brightens a cell by its count (the rules above).
enum class VertexBrightness {
    Log,     // "By Vertex"
    Linear,  // "By Vertex, Linear"
};

struct VertexSchemeEntry {
    std::string_view Key;
    VertexBrightness Brightness;
};

inline constexpr std::array<VertexSchemeEntry, 2> VertexSchemes = {{
    {"By Vertex", VertexBrightness::Log},
    {"By Vertex, Linear", VertexBrightness::Linear},
}};

// The entry whose key is exactly `key`, or null.
constexpr const VertexSchemeEntry* FindVertexScheme(std::string_view key)
{
    for (const VertexSchemeEntry& scheme : VertexSchemes)
        if (scheme.Key == key)
            return &scheme;
    return nullptr;
}

// The brightness the scheme `kind` gives a cell of `count` hits, against `maxHits` (the picture's or
// a poster's largest count) and `colorMultiplier`: 0 to 1.
double VertexSchemeBrightness(VertexBrightness kind, std::int32_t count, double maxHits, std::int32_t colorMultiplier);

// The pixel of a cell of `count` hits whose colour sums are `sum`, at `brightness`: black for no hits.
TColor VertexCellColor(std::int32_t count, const ColorSum& sum, double brightness);

// As PaintGrid for these schemes: every pixel in the named scheme (a name that matches none paints
// nothing), then the frame.
void PaintVertexScheme(const TChaosModel& model, const VertexCredits& credits, const VertexPalette& palette,
                       const std::string& scheme, PixelSink& sink);

// The same picture from the cells' colour sums (CellCount of them, x-major as HitGrid) instead of
// the credits and the palette they are made of, pixel for pixel. The sums of some hits alone, such
// as a sweep's pass (the sums after it minus those before, exact as sums add up), paint those hits.
void PaintVertexScheme(const TChaosModel& model, const std::vector<ColorSum>& sums, const std::string& scheme,
                       PixelSink& sink);
