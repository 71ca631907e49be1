#include "exploration_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include "exploration_file.h"

namespace {

QString Keyword()
{
    return QString::fromLatin1(ExplorationPngKeyword.data(), qsizetype(ExplorationPngKeyword.size()));
}

// The picture as PNG bytes at 96 dots per inch, with `exploration`'s document when there is one.
std::string PngBytes(const ImageSink& picture, const Exploration* exploration)
{
    QImage image(PictureSize, PictureSize, QImage::Format_RGB32);
    for (int y = 0; y < PictureSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < PictureSize; ++x) {
            const TColor c = picture.Pixel(x, y);
            line[x] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
        }
    }
    // 96 dots per inch, said outright: QImage would take the screen's resolution in the window and
    // its own default in the renderer, and the same picture would make two different files.
    constexpr int DotsPerMetre = 3780;
    image.setDotsPerMeterX(DotsPerMetre);
    image.setDotsPerMeterY(DotsPerMetre);
    // Qt writes the text chunks ahead of the image data, where a reader finds them without
    // decoding the picture, and compresses a long text (zTXt).
    if (exploration != nullptr)
        image.setText(Keyword(), QString::fromStdString(WriteExploration(*exploration)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes.toStdString();
}

}  // namespace

std::string PictureBytesWithExploration(const ImageSink& picture, const Exploration& exploration)
{
    return PngBytes(picture, &exploration);
}

std::string PictureBytes(const ImageSink& picture)
{
    return PngBytes(picture, nullptr);
}
