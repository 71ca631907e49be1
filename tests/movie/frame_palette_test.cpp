/*
 * Tests ToPalette, which turns a picture into palette indices. With at most 256 distinct colours,
 * every pixel must come back exactly and the result is marked Exact. With more colours, the
 * palette is cut to 256 entries, each channel stays within 24 of the original, and the background
 * still has an entry of its own. Shown reads each pixel back through its index and palette entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "chaos_model.h"
#include "frame_palette.h"

namespace {

TColor Shown(const PalettedPicture& p, std::size_t i)
{
    // Index first, then the ARGB entry; the top byte is alpha and the lower three bytes are red,
    // green and blue.
    const std::uint32_t argb = p.Palette[p.Indices[i]];
    EXPECT_EQ(argb >> 24, 0xFFu) << "palette entries are opaque";
    return RgbColor(std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb));
}

// Background plus colours - 1 further colours, each on a block of 7 pixels starting at i * 97, so
// blocks never overlap; for 256, the last block runs from 24638 to 24644.
std::vector<TColor> PictureOf(int colours)
{
    std::vector<TColor> picture(CellCount, ColorWindowBackground);
    for (int i = 0; i < colours - 1; ++i)
        for (int k = 0; k < 7; ++k)
            picture[std::size_t(i) * 97 + std::size_t(k)] = RgbColor(std::uint8_t(i), std::uint8_t(i / 3), 40);
    return picture;
}

TEST(FramePalette, UpTo256ColoursEveryPixelKeepsItsColour)
{
    // 1 is the background alone and 256 is the limit, each paired with its neighbour.
    for (int colours : {1, 2, 255, 256}) {
        const std::vector<TColor> picture = PictureOf(colours);
        PalettedPicture p;
        ToPalette(picture.data(), CellCount, p);
        EXPECT_TRUE(p.Exact) << colours;
        EXPECT_EQ(p.Colours, colours);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < picture.size(); ++i)
            wrong += Shown(p, i) != picture[i];
        EXPECT_EQ(wrong, 0u) << colours << " colours";
    }
}

TEST(FramePalette, MoreColoursAreCutToNearby256)
{
    std::vector<TColor> picture(CellCount, ColorWindowBackground);
    // Each i gives a distinct pair (i % 256, i / 256), so there are 3000 colours; green reaches 11
    // * 20 = 220.
    for (std::size_t i = 0; i < 3000; ++i)
        picture[i * 50] = RgbColor(std::uint8_t(i % 256), std::uint8_t(i / 256 * 20), std::uint8_t(255 - i % 256));
    PalettedPicture p;
    ToPalette(picture.data(), CellCount, p);
    EXPECT_FALSE(p.Exact);
    EXPECT_EQ(p.Colours, 256);
    int worst = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const TColor shown = Shown(p, i);
        worst =
            std::max({worst, std::abs(RedOf(shown) - RedOf(picture[i])), std::abs(GreenOf(shown) - GreenOf(picture[i])),
                      std::abs(BlueOf(shown) - BlueOf(picture[i]))});
        // The background fills every pixel but 3000, so an approximation there would show.
        if (picture[i] == ColorWindowBackground) {
            ASSERT_EQ(shown, ColorWindowBackground) << "the colour of most pixels has an entry of its own";
        }
    }
    EXPECT_LE(worst, 24);
}

}  // namespace
