#include "paint_box.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <QImage>
#include <QKeyEvent>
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

// The keyboard cursor's marker: a square ring around the pixel, black outside and white inside,
// so that it shows on every colour of every scheme; the pixel itself stays visible.
constexpr int MarkerRadius = 4;

// A vertex ring: white, with a black line on either side, so that it shows on every colour.
constexpr int RingRadius = 6;

}  // namespace

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setFixedSize(PictureSize, PictureSize);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Out of the Tab chain, so the controls' order stays as it is; F6 brings the focus here.
    setFocusPolicy(Qt::NoFocus);
    // Anything drawn on the picture ends a preview: the picture is what the user works on.
    canvas_.Changed = [this](int x, int y, int width, int height) {
        EndPreview();
        update(x, y, width, height);
        if (OnDrawn)
            OnDrawn();
    };
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    // The whole image is drawn and the painter's clip (the update region) keeps the work to what
    // changed. Drawing only the updated rectangle as the source looks the same, but Qt's raster
    // engine treats a 1 x 1 source specially and reads our padding byte, which is 0, as alpha: a
    // lone vertex mark or scan-line pixel was drawn transparent and never seen.
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), PictureImage(previewShown_ ? preview_ : canvas_));
    if (ringsShown_ && Vertices) {
        for (const QPoint& vertex : Vertices()) {
            painter.setPen(QPen(Qt::black, 3));
            painter.drawEllipse(vertex, RingRadius, RingRadius);
            painter.setPen(QPen(Qt::white, 1));
            painter.drawEllipse(vertex, RingRadius, RingRadius);
        }
    }
    if (hasFocus()) {
        const QRect ring = CursorArea();
        painter.setPen(Qt::black);
        painter.drawRect(ring.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::white);
        painter.drawRect(ring.adjusted(1, 1, -2, -2));
    }
}

void TPaintBox::ShowPreview()
{
    previewShown_ = true;
    update();
}

void TPaintBox::EndPreview()
{
    if (!previewShown_)
        return;
    previewShown_ = false;
    update();
}

void TPaintBox::ShowVertexRings(bool shown)
{
    ringsShown_ = shown;
    update();
}

void TPaintBox::VerticesChanged()
{
    if (ringsShown_)
        update();
}

QRect TPaintBox::CursorArea() const
{
    return QRect(cursor_.x() - MarkerRadius, cursor_.y() - MarkerRadius, 2 * MarkerRadius + 1, 2 * MarkerRadius + 1);
}

void TPaintBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update(CursorArea());
}

void TPaintBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update(CursorArea());
}

bool TPaintBox::event(QEvent* event)
{
    // Esc belongs to the picture while it has the focus, before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TPaintBox::MoveCursor(int x, int y)
{
    update(CursorArea());
    cursor_ = QPoint(std::clamp(x, 0, PictureSize - 1), std::clamp(y, 0, PictureSize - 1));
    update(CursorArea());
    if (OnMouseMove)
        RunHandler([&] { OnMouseMove(Qt::NoModifier, cursor_.x(), cursor_.y()); });
    if (OnCursorMoved)
        OnCursorMoved(cursor_.x(), cursor_.y());
}

void TPaintBox::keyPressEvent(QKeyEvent* event)
{
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    const int x = cursor_.x(), y = cursor_.y();
    switch (event->key()) {
    case Qt::Key_Left:
        MoveCursor(x - step, y);
        break;
    case Qt::Key_Right:
        MoveCursor(x + step, y);
        break;
    case Qt::Key_Up:
        MoveCursor(x, y - step);
        break;
    case Qt::Key_Down:
        MoveCursor(x, y + step);
        break;
    case Qt::Key_Home:
        MoveCursor(0, y);
        break;
    case Qt::Key_End:
        MoveCursor(PictureSize - 1, y);
        break;
    case Qt::Key_PageUp:
        MoveCursor(x, y - 10);
        break;
    case Qt::Key_PageDown:
        MoveCursor(x, y + 10);
        break;
    case Qt::Key_Space:
        if (OnMouseDown)
            RunHandler([&] { OnMouseDown(Qt::LeftButton, Qt::NoModifier, x, y); });
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter is Shift+right click: the bands of the whole picture.
        if (OnMouseDown)
            RunHandler([&] { OnMouseDown(Qt::RightButton, event->modifiers() & Qt::ShiftModifier, x, y); });
        break;
    case Qt::Key_Escape:
        if (OnEscape)
            RunHandler(OnEscape);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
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

void TPaintBox::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        RunHandler(OnMouseLeave);
}
