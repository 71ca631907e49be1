#pragma once
// Turns the hit grid into the picture in one of eleven colour schemes, and draws its frame.

#include <array>
#include <string>
#include <string_view>

#include "pixel_sink.h"
#include "../engine/chaos_model.h"

inline constexpr std::int32_t SchemeCount = 11;
// The scheme keys, in the order of the colour radio group's items.
inline constexpr std::array<std::string_view, SchemeCount> SchemeKeys = {
    "Blue to Red",     "Red to Blue",     "Black to White",     "White to Black",
    "Faux Shadows",    "Log Blue to Red", "Log Red to Blue",    "Log Black to White",
    "Log White to Black", "Gray Neighbor Shadows", "Color Neighbor Shadows",
};

// Paints every pixel from `ChaosModel` in the named scheme (exact, case-sensitive key; a name that
// matches no key paints nothing) and then draws the frame.
void PaintGrid(const std::string& scheme, PixelSink& sink);
void PaintGrid(const TChaosModel& model, const std::string& scheme, PixelSink& sink);

// The one-pixel black frame around the picture: MoveTo(0, 0), then LineTo down, right, up, back.
void DrawFrame(PixelSink& sink);
