#pragma once
// The painters behind the colour schemes, one per family of schemes; PaintGrid picks one by the
// scheme's key. Each paints the pixels its schemes define and leaves the frame to DrawFrame.

#include <cstdint>

#include "chaos_model.h"
#include "color.h"
#include "pixel_sink.h"

namespace paint_detail {

// HueColor or GrayColor: the two schemes of each family differ only in the ramp.
using Ramp = TColor (*)(std::int32_t value, std::int32_t range);

// count_schemes.cpp: the schemes whose colour depends on the pixel's own count only.
// "Blue to Red" and "Black to White".
void PaintCountTimesMultiplier(const TChaosModel& model, PixelSink& sink, Ramp ramp);
// "Red to Blue" and "White to Black".
void PaintDistanceFromMax(const TChaosModel& model, PixelSink& sink, Ramp ramp);
// "Log Blue to Red" and "Log Black to White".
void PaintLogOfCount(const TChaosModel& model, PixelSink& sink, Ramp ramp);
// "Log Red to Blue" and "Log White to Black".
void PaintLogFromMax(const TChaosModel& model, PixelSink& sink, Ramp ramp);

// faux_shadows.cpp: "Faux Shadows".
void PaintFauxShadows(const TChaosModel& model, PixelSink& sink);

// neighbour_schemes.cpp: "Gray Neighbor Shadows" and "Color Neighbor Shadows".
void PaintNeighbourShadows(const TChaosModel& model, PixelSink& sink, Ramp ramp);

}  // namespace paint_detail
