/*
 * Paints each pixel from 1 to Last white, or black where the grid cell one step back in both x and
 * y holds more hits; the grid is x-major and the image row-major, so the SSE2 path compares four
 * cells at once and transposes each 4 x 4 block as it stores.
 */
#include "scheme_painters.h"

#include <cstdint>

#include "picture_transpose.h"

namespace paint_detail {

// "Faux Shadows": black where the cell diagonally above and to the left has more hits.
void PaintFauxShadows(const TChaosModel& model, PixelSink& sink)
{
    const std::int32_t* grid = Grid(model);
    // Starting at 1 keeps the diagonal cell (x - 1, y - 1) inside the grid.
    PaintSquare(sink, 1, Last, [&](TColor* pixels) {
#if CGE_PAINT_SSE2
        const __m128i white = _mm_set1_epi32(std::int32_t(ColorWhite));
        Strips<4>(1, Last, [&](std::int32_t x) {
            const std::int32_t* column = grid + std::size_t(x) * PictureSize;
            Strips<4>(1, Last, [&](std::int32_t y) {
                __m128i c[4];
                for (std::int32_t i = 0; i < 4; ++i) {
                    const std::int32_t* cells = column + i * PictureSize + y;
                    // The compare sets all bits where the diagonal cell is greater, and andnot
                    // turns white to black in exactly those lanes.
                    c[i] = _mm_andnot_si128(_mm_cmpgt_epi32(Load(cells - PictureSize - 1), Load(cells)), white);
                }
                StoreTransposed(pixels, x, y, c[0], c[1], c[2], c[3]);
            });
        });
#else
        for (std::int32_t y = 1; y <= Last; ++y)
            for (std::int32_t x = 1; x <= Last; ++x) {
                const std::int32_t* cells = grid + std::size_t(x) * PictureSize + y;
                pixels[At(x, y)] = cells[-PictureSize - 1] > cells[0] ? ColorBlack : ColorWhite;
            }
#endif
    });
}

}  // namespace paint_detail
