#pragma once
// Surfaces and grids shared by the painter tests.

#include <memory>
#include <string>
#include <vector>

#include "chaos_model.h"
#include "image_sink.h"

// An image surface that hides its pixels, so that painters must go through SetPixel.
class SetPixelOnlySink : public PixelSink {
public:
    void SetPixel(std::int32_t x, std::int32_t y, TColor color) override { image.SetPixel(x, y, color); }
    void MoveTo(std::int32_t x, std::int32_t y) override { image.MoveTo(x, y); }
    void LineTo(std::int32_t x, std::int32_t y) override { image.LineTo(x, y); }
    void Refresh() override { image.Refresh(); }

    ImageSink image;
};

// Every call a painter makes, in order.
class RecordingSink : public PixelSink {
public:
    enum class Kind { SetPixel, MoveTo, LineTo, Refresh };
    struct Call {
        Kind kind;
        std::int32_t x, y;
        TColor color;
        bool operator==(const Call&) const = default;
    };

    void SetPixel(std::int32_t x, std::int32_t y, TColor color) override
    {
        calls.push_back({Kind::SetPixel, x, y, color});
    }
    void MoveTo(std::int32_t x, std::int32_t y) override { calls.push_back({Kind::MoveTo, x, y, 0}); }
    void LineTo(std::int32_t x, std::int32_t y) override { calls.push_back({Kind::LineTo, x, y, 0}); }
    void Refresh() override { calls.push_back({Kind::Refresh, 0, 0, 0}); }

    std::vector<Call> calls;
};

// A model on the heap (the grid is a megabyte) with every field at its value at load.
inline std::unique_ptr<TChaosModel> FreshModel()
{
    return std::make_unique<TChaosModel>();
}
