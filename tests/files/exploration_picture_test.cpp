// A saved picture carries its exploration whole, however large: the credits of a hundred vertices
// come back from the PNG exactly, and the picture itself still reads as an ordinary PNG.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <QImage>

#include "exploration.h"
#include "exploration_file.h"
#include "exploration_picture.h"
#include "image_sink.h"
#include "picture_painter.h"
#include "scratch_folder.h"
#include "swept_explorations.h"

namespace {

using ExplorationPicture = test_support::ScratchFolderTest;

TEST_F(ExplorationPicture, AHundredVerticesComeBackFromThePictureExactly)
{
    const auto saved = test_support::HundredVerticesAfterTheWholeRange();
    auto picture = std::make_unique<ImageSink>();
    PaintPicture(saved->Model, saved->Credits, saved->Palette, saved->Model.ColorScheme, *picture);
    const std::string png = PictureBytesWithExploration(*picture, *saved);
    ASSERT_FALSE(png.empty());
    const std::string path = (dir_ / "hundred.png").string();
    std::ofstream(path, std::ios::binary) << png;

    const ExplorationReadResult read = LoadExplorationFile(path);
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_TRUE(*read.Value == *saved);

    // The long text chunk does not keep an image reader from the picture.
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()), qsizetype(png.size()), "PNG"));
    ASSERT_EQ(image.size(), QSize(PictureSize, PictureSize));
    int different = 0;
    for (int y = 0; y < PictureSize; ++y)
        for (int x = 0; x < PictureSize; ++x) {
            const TColor c = picture->Pixel(x, y);
            different += image.pixel(x, y) != qRgb(RedOf(c), GreenOf(c), BlueOf(c));
        }
    EXPECT_EQ(different, 0);
}

}  // namespace
