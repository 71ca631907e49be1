#pragma once
// A picture as palette indices, for formats that take at most 256 colours. The chaos game's
// pictures mostly have fewer, and then every colour is kept exactly; a picture with more gets
// the 256 colours of a median cut of its own colours, weighted by how many pixels show each.

#include <array>
#include <cstdint>
#include <vector>

#include "color.h"

struct PalettedPicture {
    std::array<std::uint32_t, 256> Palette{};  // 0xAARRGGBB, opaque; unused entries black
    std::vector<std::uint8_t> Indices;         // one per pixel, in the picture's order
    int Colours = 0;                           // palette entries in use
    bool Exact = false;                        // every pixel keeps its colour
};

void ToPalette(const TColor* pixels, std::int32_t count, PalettedPicture& result);
