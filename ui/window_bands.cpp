// The picture's bands played together (Shift+right click, Shift+Enter): one scan line over the
// whole picture, moving column by column as the bands sound.

#include "Unit1.h"

void TForm1::SetBands(std::int32_t bands)
{
    if (bands >= MinBands && bands <= MaxBands)
        bands_ = bands;
}

void TForm1::KeepBandsBackdrop()
{
    const auto& image = PaintBox1->Canvas().Image();
    bandsBackdrop_.assign(image.begin(), image.end());
    bandsColumn_ = -1;
}

void TForm1::BandsCursorDrawn(std::int32_t x, std::int32_t)
{
    ImageSink& canvas = PaintBox1->Canvas();
    if (bandsColumn_ >= 0 && bandsBackdrop_.size() == std::size_t(CellCount))
        for (std::int32_t y = 0; y < PictureSize; ++y)
            canvas.SetPixel(bandsColumn_, y, bandsBackdrop_[std::size_t(y * PictureSize + bandsColumn_)]);
    for (std::int32_t y = 0; y < PictureSize; ++y)
        canvas.SetPixel(x, y, ColorWhite);
    bandsColumn_ = x;
}
