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
    void SetPixel(std::int32_t x, std::int32_t y, TColor color) override { Image.SetPixel(x, y, color); }
    void MoveTo(std::int32_t x, std::int32_t y) override { Image.MoveTo(x, y); }
    void LineTo(std::int32_t x, std::int32_t y) override { Image.LineTo(x, y); }

    ImageSink Image;
};

// Every call a painter makes, in order.
class RecordingSink : public PixelSink {
public:
    enum class CallKind { SetPixel, MoveTo, LineTo };
    struct Call {
        CallKind Kind;
        std::int32_t X, Y;
        TColor Color;
        bool operator==(const Call&) const = default;
    };

    void SetPixel(std::int32_t x, std::int32_t y, TColor color) override
    {
        Calls.push_back({CallKind::SetPixel, x, y, color});
    }
    void MoveTo(std::int32_t x, std::int32_t y) override { Calls.push_back({CallKind::MoveTo, x, y, 0}); }
    void LineTo(std::int32_t x, std::int32_t y) override { Calls.push_back({CallKind::LineTo, x, y, 0}); }

    std::vector<Call> Calls;
};

// A model on the heap (the grid is a megabyte) with every field at its value at load.
inline std::unique_ptr<TChaosModel> FreshModel()
{
    return std::make_unique<TChaosModel>();
}
