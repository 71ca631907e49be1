#pragma once
// The picture in any scheme the program offers: the eleven of the colour radio group (by the hit
// counts alone) and the two that colour each hit by its vertex (by the counts, the credits and the
// palette). The colour items number them all: 0 to 10 the radio group's, then the vertex schemes.

#include <cstdint>
#include <string>
#include <string_view>

#include "chaos_model.h"
#include "color_schemes.h"
#include "pixel_sink.h"
#include "vertex_credits.h"
#include "vertex_palette.h"
#include "vertex_schemes.h"

inline constexpr std::int32_t ColorItemCount = SchemeCount + std::int32_t(VertexSchemes.size());

// The key of colour item `item` (0 to ColorItemCount - 1).
constexpr std::string_view ColorItemScheme(std::int32_t item)
{
    return item < SchemeCount ? ColorSchemes[std::size_t(item)].Key
                              : VertexSchemes[std::size_t(item - SchemeCount)].Key;
}

// The item whose key is exactly `key`, or -1.
constexpr std::int32_t ColorItemOf(std::string_view key)
{
    for (std::int32_t item = 0; item < ColorItemCount; ++item)
        if (ColorItemScheme(item) == key)
            return item;
    return -1;
}

constexpr bool IsVertexScheme(std::string_view key)
{
    return FindVertexScheme(key) != nullptr;
}

// Every pixel in the named scheme (a name that matches none paints nothing), then the frame.
void PaintPicture(const TChaosModel& model, const VertexCredits& credits, const VertexPalette& palette,
                  const std::string& scheme, PixelSink& sink);
