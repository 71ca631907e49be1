#pragma once
// The 500 x 500 picture: shows the off-screen image in which everything is drawn, so a repaint
// by the window system never loses it, and reports the mouse in picture pixels.

#include <cstdint>
#include <functional>

#include <QWidget>

#include "image_sink.h"

class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent);

    // The drawing surface of the picture.
    ImageSink& Canvas() { return canvas_; }

    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ImageSink canvas_;
};
