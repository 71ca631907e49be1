#include "picture_transpose.h"

#include <array>
#include <memory>

namespace paint_detail {

TColor* ScratchImage()
{
    // Made on first use, so that threads that never paint carry no picture of their own.
    using Image = std::array<TColor, CellCount>;
    thread_local const std::unique_ptr<Image> image = std::make_unique<Image>();
    return image->data();
}

void SetSquarePixels(PixelSink& sink, const TColor* image, std::int32_t first, std::int32_t last)
{
    for (std::int32_t x = first; x <= last; ++x)
        for (std::int32_t y = first; y <= last; ++y)
            sink.SetPixel(x, y, image[At(x, y)]);
}

}  // namespace paint_detail
