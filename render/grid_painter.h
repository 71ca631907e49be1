#pragma once
// Turns the hit grid into the picture in one of eleven colour schemes, and draws its frame.

#include <string>

#include "chaos_model.h"
#include "pixel_sink.h"

// Paints every pixel from `model` in the named scheme (exact, case-sensitive key; a name that
// matches no key paints nothing) and then draws the frame.
void PaintGrid(const TChaosModel& model, const std::string& scheme, PixelSink& sink);

// The one-pixel black frame around the picture: MoveTo(0, 0), then LineTo down, right, up, back.
void DrawFrame(PixelSink& sink);
