#include "image_sink.h"

#include <algorithm>
#include <cstdlib>

#include "grid_painter.h"

namespace {

bool OnSurface(std::int64_t x, std::int64_t y)
{
    return x >= 0 && x < PictureSize && y >= 0 && y < PictureSize;
}

}  // namespace

ImageSink::ImageSink() = default;

void ImageSink::Notify(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (Changed)
        Changed(x, y, width, height);
}

void ImageSink::SetPixel(std::int32_t x, std::int32_t y, TColor color)
{
    if (!OnSurface(x, y))
        return;
    pixels_[y * PictureSize + x] = color;
    Notify(x, y, 1, 1);
}

void ImageSink::MoveTo(std::int32_t x, std::int32_t y)
{
    penX_ = x;
    penY_ = y;
}

// Bresenham's line, written in closed form: step k along the major axis sits at the minor offset
// k * minor / major rounded half up, which is the point the incremental algorithm reaches. The
// closed form lets the loop visit only the steps whose major coordinate lies on the surface, so a
// line towards a far-away point costs no more than one across the picture. The end point is not
// drawn, as with the platform pens that the picture imitates.
void ImageSink::LineTo(std::int32_t x, std::int32_t y)
{
    const std::int64_t x0 = penX_;
    const std::int64_t y0 = penY_;
    penX_ = x;
    penY_ = y;
    const std::int64_t dx = std::int64_t(x) - x0;
    const std::int64_t dy = std::int64_t(y) - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    const std::int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    const std::int64_t majorStart = xMajor ? x0 : y0;
    const std::int64_t minorStart = xMajor ? y0 : x0;
    const std::int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;

    // Steps k in [0, major) whose major coordinate majorStart + majorSign * k is on the surface.
    std::int64_t first = majorSign > 0 ? -majorStart : majorStart - (PictureSize - 1);
    std::int64_t last = majorSign > 0 ? (PictureSize - 1) - majorStart : majorStart;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, major - 1);

    std::int32_t left = PictureSize, top = PictureSize, right = -1, bottom = -1;
    for (std::int64_t k = first; k <= last; ++k) {
        // Up to 2^33 * 2^32 for far-away end points: then the product needs 128 bits.
        const std::int64_t offset = minor == 0 ? 0
                                    : major < (std::int64_t(1) << 30)
                                        ? (2 * k * minor + major) / (2 * major)
                                        : static_cast<std::int64_t>((static_cast<__int128>(2 * k) * minor + major) /
                                                                    (static_cast<__int128>(2) * major));
        const std::int64_t a = majorStart + majorSign * k;
        const std::int64_t b = minorStart + minorSign * offset;
        const std::int64_t px = xMajor ? a : b;
        const std::int64_t py = xMajor ? b : a;
        if (!OnSurface(px, py))
            continue;
        pixels_[py * PictureSize + px] = ColorBlack;
        left = std::min<std::int32_t>(left, px);
        right = std::max<std::int32_t>(right, px);
        top = std::min<std::int32_t>(top, py);
        bottom = std::max<std::int32_t>(bottom, py);
    }
    if (right >= 0)
        Notify(left, top, right - left + 1, bottom - top + 1);
}

void ImageSink::Refresh()
{
    ++wholeRepaints_;
    pixels_.fill(ColorWindowBackground);
    if (PaintHandler)
        PaintHandler();
    else
        DrawFrame(*this);
    Notify(0, 0, PictureSize, PictureSize);
}

void ImageSink::PixelsWritten()
{
    ++wholeRepaints_;
    Notify(0, 0, PictureSize, PictureSize);
}
