#pragma once
// From the x-major hit grid to the row-major picture, shared by every scheme's paint: the layout of
// both, the square a paint fills and how it reaches the surface, and the four-by-four transposition
// that keeps the writes in rows.

#include <cstdint>

#if defined(__SSE2__) && !defined(CGE_PAINT_SCALAR)
#include <emmintrin.h>
#define CGE_PAINT_SSE2 1
#endif

#include "chaos_model.h"
#include "color.h"
#include "pixel_sink.h"

namespace paint_detail {

inline constexpr std::int32_t Last = PictureSize - 1;
// Pixel (x, y) of the row-major picture.
constexpr std::size_t At(std::int32_t x, std::int32_t y)
{
    return std::size_t(y) * PictureSize + x;
}

inline const std::int32_t* Grid(const TChaosModel& model)
{
    return model.HitGrid.data();
}

// A row-major image for surfaces that keep no pixels of their own; one per thread, reused.
TColor* ScratchImage();
// Puts pixels (x, y) of `image` with x and y from `first` to `last` on the surface through
// SetPixel, in the order x outer, y inner.
void SetSquarePixels(PixelSink& sink, const TColor* image, std::int32_t first, std::int32_t last);

// Runs `paint(pixels)`, which sets pixels[y * PictureSize + x] for every (x, y) with x and y from
// `first` to `last` and no other, and puts them on the surface: into its own pixels when it has
// them, or else through SetPixel in the order x outer, y inner. Both give the same picture.
template <class Paint>
void PaintSquare(PixelSink& sink, std::int32_t first, std::int32_t last, Paint&& paint)
{
    if (TColor* pixels = sink.Pixels()) {
        paint(pixels);
        sink.PixelsWritten();
        return;
    }
    TColor* const image = ScratchImage();
    paint(image);
    SetSquarePixels(sink, image, first, last);
}

// Calls step(s) for s = first, first + Width, ... so that [s, s + Width) covers first to last; the
// last step is moved back to end at `last`, overlapping the one before. Overlapping pixels get the
// same colour twice, which is cheaper than a narrower tail.
template <std::int32_t Width, class Step>
void Strips(std::int32_t first, std::int32_t last, Step&& step)
{
    std::int32_t s = first;
    for (; s + Width - 1 <= last; s += Width)
        step(s);
    if (s <= last)
        step(last - Width + 1);
}

#if CGE_PAINT_SSE2
// Four columns of four colours each (column i holds (x + i, y) to (x + i, y + 3)) into the
// row-major image at (x, y).
inline void StoreTransposed(TColor* pixels, std::int32_t x, std::int32_t y, __m128i c0, __m128i c1, __m128i c2,
                            __m128i c3)
{
    const __m128i t0 = _mm_unpacklo_epi32(c0, c1);  // (x, y) (x+1, y) (x, y+1) (x+1, y+1)
    const __m128i t1 = _mm_unpacklo_epi32(c2, c3);
    const __m128i t2 = _mm_unpackhi_epi32(c0, c1);
    const __m128i t3 = _mm_unpackhi_epi32(c2, c3);
    TColor* row = pixels + At(x, y);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_unpacklo_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + PictureSize), _mm_unpackhi_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * PictureSize), _mm_unpacklo_epi64(t2, t3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 3 * PictureSize), _mm_unpackhi_epi64(t2, t3));
}

inline __m128i Load(const std::int32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

}  // namespace paint_detail
