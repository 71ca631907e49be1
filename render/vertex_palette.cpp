/*
 * Builds the three vertex palettes from a fixed table of eight colours and from evenly spaced
 * hues. HsvColor turns each hue into a TColor, with every channel rounded to 0 to 255.
 */
#include "vertex_palette.h"

#include <cmath>

namespace {

constexpr std::array<TColor, 8> OkabeItoOnBlack = {
    RgbColor(0xE6, 0x9F, 0x00), RgbColor(0x56, 0xB4, 0xE9), RgbColor(0x00, 0x9E, 0x73), RgbColor(0xF0, 0xE4, 0x42),
    RgbColor(0x00, 0x72, 0xB2), RgbColor(0xD5, 0x5E, 0x00), RgbColor(0xCC, 0x79, 0xA7), RgbColor(0xFF, 0xFF, 0xFF),
};

// Hue `count` evenly spaced hues apart, taken `stride` of them at a time from `first` on.
VertexPalette SpacedHues(std::int32_t first, std::int32_t count, std::int32_t stride, double saturation)
{
    // Slots below `first` keep their value-initialised colour; ColorBlindSafePalette overwrites
    // them.
    VertexPalette palette{};
    for (std::int32_t slot = first; slot < VertexSlots; ++slot) {
        // For example, with first 8, count 92 and stride 35, slot 10 gets hue 70 of 92; with
        // stride 37 of 100, slot 3 gets hue 11.
        const std::int32_t hue = (slot - first) * stride % count;
        palette[static_cast<std::size_t>(slot)] = HsvColor(static_cast<double>(hue) / count, saturation, 1.0);
    }
    return palette;
}

std::uint8_t Channel(double level)
{
    // Rounds half up, so a level from 0 to 1 gives 0 to 255.
    return static_cast<std::uint8_t>(std::floor(level * 255.0 + 0.5));
}

}  // namespace

TColor HsvColor(double hue, double saturation, double value)
{
    const double sector = (hue - std::floor(hue)) * 6.0;
    // The % 6 puts a sector of exactly 6 in row 0; a hue just below a whole number can round to
    // that.
    const int whole = static_cast<int>(sector) % 6;
    const double fraction = sector - std::floor(sector);
    const double low = value * (1.0 - saturation);
    const double falling = value * (1.0 - saturation * fraction);
    const double rising = value * (1.0 - saturation * (1.0 - fraction));
    // One row per sixth of the hue circle; for example, hue 0.5 gives sector 3, fraction 0, and so
    // low, value, value.
    const double rgb[6][3] = {{value, rising, low},  {falling, value, low}, {low, value, rising},
                              {low, falling, value}, {rising, low, value},  {value, low, falling}};
    return RgbColor(Channel(rgb[whole][0]), Channel(rgb[whole][1]), Channel(rgb[whole][2]));
}

VertexPalette ColorBlindSafePalette()
{
    // Slots 8 to 99 take the spaced hues first; then slots 0 to 7 take the table.
    VertexPalette palette = SpacedHues(8, 92, 35, 0.75);
    for (std::size_t slot = 0; slot < OkabeItoOnBlack.size(); ++slot)
        palette[slot] = OkabeItoOnBlack[slot];
    return palette;
}

VertexPalette RainbowPalette()
{
    return SpacedHues(0, 100, 37, 1.0);
}

VertexPalette PastelPalette()
{
    return SpacedHues(0, 100, 37, 0.4);
}
