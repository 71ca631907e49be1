#pragma once
// The colours of the vertex slots, for the schemes that colour each hit by its vertex
// (vertex_schemes.h). A palette gives every one of the VertexSlots slots a colour, so that a vertex
// keeps its colour however many are placed after it.
//
// The default, "colour-blind safe": slots 0 to 7 are Okabe and Ito's set of eight colours that stay
// apart for viewers with any common colour blindness, with white instead of its black, which would
// vanish on the picture's black background (white differs from all seven by lightness, not hue, so
// it stays apart for every viewer too):
//   0 orange E69F00, 1 sky blue 56B4E9, 2 bluish green 009E73, 3 yellow F0E442, 4 blue 0072B2,
//   5 vermillion D55E00, 6 reddish purple CC79A7, 7 white FFFFFF.
// Slots 8 to 99 take 92 evenly spaced hues (saturation 75 %, full value), in the order hue
// 35 x (slot - 8) mod 92 of the 92, so that consecutive slots lie about 137 degrees apart.
// "rainbow" gives every slot one of 100 evenly spaced hues at full saturation, slot k hue
// 37 x k mod 100 (133 degrees apart); "pastel" the same hues at saturation 40 %.

#include <array>
#include <cstdint>
#include <string_view>

#include "chaos_model.h"
#include "color.h"

using VertexPalette = std::array<TColor, VertexSlots>;

VertexPalette ColorBlindSafePalette();
VertexPalette RainbowPalette();
VertexPalette PastelPalette();

inline VertexPalette DefaultVertexPalette()
{
    return ColorBlindSafePalette();
}

struct VertexPaletteEntry {
    std::string_view Key;
    VertexPalette (*Make)();
};

inline constexpr std::array<VertexPaletteEntry, 3> VertexPalettes = {{
    {"colour-blind safe", ColorBlindSafePalette},
    {"rainbow", RainbowPalette},
    {"pastel", PastelPalette},
}};

// The entry whose key is exactly `key`, or null.
constexpr const VertexPaletteEntry* FindVertexPalette(std::string_view key)
{
    for (const VertexPaletteEntry& palette : VertexPalettes)
        if (palette.Key == key)
            return &palette;
    return nullptr;
}

// The colour of hue `hue` (in turns, 0 to 1), saturation and value 0 to 1, each channel rounded to
// the nearest of 0 to 255. Plain arithmetic, so the same on every processor.
TColor HsvColor(double hue, double saturation, double value);
