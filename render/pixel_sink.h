#pragma once
// The 500 x 500 drawing surface of the picture. Every drawing in the program goes through it.

#include <cstdint>

#include "color.h"

class PixelSink {
public:
    virtual ~PixelSink() = default;

    // Sets pixel (x, y); a point outside 0..499 in either coordinate draws nothing.
    virtual void SetPixel(std::int32_t x, std::int32_t y, TColor color) = 0;
    // Moves the pen (solid black, one pixel wide) without drawing.
    virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
    // Draws from the pen position to (x, y), the end point excluded, and moves the pen there.
    virtual void LineTo(std::int32_t x, std::int32_t y) = 0;

    // Fast path for whole-picture painters: the surface's own pixels, row-major (pixel (x, y) at
    // y * 500 + x), or null when the surface keeps none. A painter that writes them calls
    // PixelsWritten() once afterwards.
    virtual TColor* Pixels() { return nullptr; }
    virtual void PixelsWritten() {}
};
