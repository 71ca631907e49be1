#pragma once
#include <cstdint>

// A 24-bit colour in the 0x00BBGGRR layout: red in the low byte, then green, then blue.
using TColor = std::uint32_t;

constexpr TColor RgbColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return TColor(red) | TColor(green) << 8 | TColor(blue) << 16;
}
constexpr std::uint8_t RedOf(TColor c)
{
    return std::uint8_t(c);
}
constexpr std::uint8_t GreenOf(TColor c)
{
    return std::uint8_t(c >> 8);
}
constexpr std::uint8_t BlueOf(TColor c)
{
    return std::uint8_t(c >> 16);
}

inline constexpr TColor ColorBlack = 0x000000;
inline constexpr TColor ColorWhite = 0xFFFFFF;
// The window's blue-grey background: red 160, green 175, blue 184.
inline constexpr TColor ColorWindowBackground = 0xB8AFA0;
