#pragma once
// The picture painted the slow, literal way: for every pixel, x outer and y inner, the name is
// compared with the keys in order and the first matching rule sets the pixel through SetPixel.
// The fast painter must produce exactly this picture.

#include <string>

#include "chaos_model.h"
#include "pixel_sink.h"

void ReferencePaintGrid(const TChaosModel& model, const std::string& scheme, PixelSink& sink);
