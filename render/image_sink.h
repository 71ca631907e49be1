#pragma once
// A PixelSink backed by an in-memory 500 x 500 image of 0x00BBGGRR colours; the window shows it.

#include <array>
#include <cstdint>
#include <functional>

#include "chaos_model.h"
#include "pixel_sink.h"

class ImageSink : public PixelSink {
public:
    ImageSink();

    void SetPixel(std::int32_t x, std::int32_t y, TColor color) override;
    void MoveTo(std::int32_t x, std::int32_t y) override;
    void LineTo(std::int32_t x, std::int32_t y) override;
    // Clears to ColorWindowBackground, then runs the paint handler (DrawFrame unless set otherwise).
    void Refresh();
    TColor* Pixels() override { return pixels_.data(); }
    void PixelsWritten() override;

    // The colour of pixel (x, y), which must lie on the surface.
    TColor Pixel(std::int32_t x, std::int32_t y) const { return pixels_[y * PictureSize + x]; }
    const std::array<TColor, CellCount>& Image() const { return pixels_; }
    // How many times the whole surface has been cleared or painted over; single pixels and lines
    // leave it as it is.
    std::uint64_t WholeRepaints() const { return wholeRepaints_; }

    // What Refresh runs after clearing; the window sets its paint handler here.
    std::function<void()> PaintHandler;
    // Called after any change of the pixels with the changed rectangle (x, y, width, height), so
    // that a window can schedule its repaint.
    std::function<void(int, int, int, int)> Changed;

private:
    static std::array<TColor, CellCount> FilledImage(TColor color)
    {
        std::array<TColor, CellCount> image;
        image.fill(color);
        return image;
    }
    void Notify(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    std::uint64_t wholeRepaints_ = 0;

    // Row-major: pixel (x, y) at y * PictureSize + x. Starts in the window colour, as the picture
    // area does before anything is painted.
    std::array<TColor, CellCount> pixels_ = FilledImage(ColorWindowBackground);
    std::int32_t penX_ = 0;
    std::int32_t penY_ = 0;
};
