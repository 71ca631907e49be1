#include "paint_box.h"

#include <bit>
#include <cmath>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "error_box.h"

namespace {

// The picture's colours are 0x00BBGGRR words; in memory on a little-endian machine that is the
// byte sequence R, G, B, 0, which is exactly QImage's RGBX8888, so the image is shown without a
// copy. Elsewhere each word is turned into Qt's 0xAARRGGBB.
QImage PictureImage(const ImageSink& canvas)
{
    const auto& pixels = canvas.Image();
    if constexpr (std::endian::native == std::endian::little) {
        return QImage(reinterpret_cast<const uchar*>(pixels.data()), PictureSize, PictureSize,
                      PictureSize * static_cast<int>(sizeof(TColor)), QImage::Format_RGBX8888);
    } else {
        QImage image(PictureSize, PictureSize, QImage::Format_RGB32);
        for (int y = 0; y < PictureSize; ++y)
            for (int x = 0; x < PictureSize; ++x) {
                TColor c = canvas.Pixel(x, y);
                image.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
            }
        return image;
    }
}

// Mouse positions in whole picture pixels; outside the picture (while it holds the mouse) they
// may be negative, and round down like the pixels they would be.
int PicturePixel(qreal coordinate)
{
    return static_cast<int>(std::floor(coordinate));
}

}  // namespace

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setFixedSize(PictureSize, PictureSize);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    canvas_.Changed = [this](int x, int y, int width, int height) { update(x, y, width, height); };
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    // The whole image is drawn and the painter's clip (the update region) keeps the work to what
    // changed. Drawing only the updated rectangle as the source looks the same, but Qt's raster
    // engine treats a 1 x 1 source specially and reads our padding byte, which is 0, as alpha: a
    // lone vertex mark or scan-line pixel was drawn transparent and never seen.
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), PictureImage(canvas_));
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    if (!OnMouseDown)
        return;
    QPointF p = event->position();
    Qt::MouseButton button = event->button();
    Qt::KeyboardModifiers shift = event->modifiers();
    RunHandler([&] { OnMouseDown(button, shift, PicturePixel(p.x()), PicturePixel(p.y())); });
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // On a real display Qt turns the second press of a double click into this event and sends no
    // press for it (press, release, double click, release); the handler sees it as the second
    // press it is.
    mousePressEvent(event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!OnMouseMove)
        return;
    QPointF p = event->position();
    Qt::KeyboardModifiers shift = event->modifiers();
    RunHandler([&] { OnMouseMove(shift, PicturePixel(p.x()), PicturePixel(p.y())); });
}
