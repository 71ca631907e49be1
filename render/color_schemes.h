#pragma once
// The eleven colour schemes, in the order of the colour radio group: the key that ColorScheme
// holds and PaintGrid matches, the caption the window shows, and the painter that paints it.

#include <array>
#include <cstdint>
#include <string_view>

#include "chaos_model.h"
#include "color_ramps.h"
#include "pixel_sink.h"
#include "scheme_painters.h"

struct ColorSchemeEntry {
    std::string_view Key;
    // The captions follow the keys but for the two neighbour schemes, which the window has
    // always shown as "Nabor"; the keys (and so saved settings and the command line) say
    // "Neighbor".
    std::string_view Caption;
    void (*Paint)(const TChaosModel& model, PixelSink& sink);
};

inline constexpr std::int32_t SchemeCount = 11;

inline constexpr std::array<ColorSchemeEntry, SchemeCount> ColorSchemes = {{
    {"Blue to Red", "Blue to Red",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintCountTimesMultiplier(m, s, HueColor); }},
    {"Red to Blue", "Red to Blue",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintDistanceFromMax(m, s, HueColor); }},
    {"Black to White", "Black to White",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintCountTimesMultiplier(m, s, GrayColor); }},
    {"White to Black", "White to Black",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintDistanceFromMax(m, s, GrayColor); }},
    {"Faux Shadows", "Faux Shadows", [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintFauxShadows(m, s); }},
    {"Log Blue to Red", "Log Blue to Red",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintLogOfCount(m, s, HueColor); }},
    {"Log Red to Blue", "Log Red to Blue",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintLogFromMax(m, s, HueColor); }},
    {"Log Black to White", "Log Black to White",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintLogOfCount(m, s, GrayColor); }},
    {"Log White to Black", "Log White to Black",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintLogFromMax(m, s, GrayColor); }},
    {"Gray Neighbor Shadows", "Gray Nabor Shadows",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintNeighbourShadows(m, s, GrayColor); }},
    {"Color Neighbor Shadows", "Color Nabor Shadows",
     [](const TChaosModel& m, PixelSink& s) { paint_detail::PaintNeighbourShadows(m, s, HueColor); }},
}};

// The scheme a playback leaves the picture in when its row ends.
inline constexpr std::string_view PlaybackScheme = ColorSchemes[5].Key;

// The entry whose key is exactly `key` (case-sensitive), or null.
constexpr const ColorSchemeEntry* FindColorScheme(std::string_view key)
{
    for (const ColorSchemeEntry& scheme : ColorSchemes)
        if (scheme.Key == key)
            return &scheme;
    return nullptr;
}
