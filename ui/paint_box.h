#pragma once
// The 500 x 500 picture: shows the off-screen image in which everything is drawn, so a repaint
// by the window system never loses it, and reports the mouse in picture pixels.
//
// It can also be explored from the keyboard: while it has the focus it shows a cursor, drawn over
// the picture and never into it, which the arrow keys move. A move, Space and Enter report to the
// same handlers as a mouse move, a left click and a right click at the cursor.
//
// Vertex rings, switched on, mark every vertex the same way: a vertex's own mark is one black pixel,
// lost on a dark picture.

#include <cstdint>
#include <functional>
#include <vector>

#include <QPoint>
#include <QWidget>

#include "image_sink.h"

class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent);

    // The drawing surface of the picture.
    ImageSink& Canvas() { return canvas_; }

    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    // The pointer has left the picture.
    std::function<void()> OnMouseLeave;
    // Esc while the picture has the focus.
    std::function<void()> OnEscape;
    // After every move of the keyboard cursor, with its position.
    std::function<void(int x, int y)> OnCursorMoved;

    // Called after anything is drawn on the picture (a Run, a Reset, a vertex placed, a file opened).
    std::function<void()> OnDrawn;

    // Where the vertex rings go; asked at each repaint while they are shown.
    std::function<std::vector<QPoint>()> Vertices;
    void ShowVertexRings(bool shown);
    bool VertexRingsShown() const { return ringsShown_; }
    // The vertices have changed: the rings are drawn afresh.
    void VerticesChanged();

    // A picture shown in place of the canvas, which stays as it is underneath (a live preview).
    // Drawn into PreviewCanvas, then shown; ending it, or drawing anything on the canvas, shows
    // the canvas again.
    ImageSink& PreviewCanvas() { return preview_; }
    void ShowPreview();
    void EndPreview();
    bool PreviewShown() const { return previewShown_; }

    // The keyboard cursor's pixel; it starts in the middle.
    QPoint KeyboardCursor() const { return cursor_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void MoveCursor(int x, int y);
    // The screen area the cursor's marker covers.
    QRect CursorArea() const;

    ImageSink canvas_;
    ImageSink preview_;
    bool previewShown_ = false;
    QPoint cursor_{PictureSize / 2, PictureSize / 2};
    bool ringsShown_ = false;
};
