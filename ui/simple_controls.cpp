/*
 * Thin Qt subclasses carrying the settings the window uses. Labels widen to fit their captions;
 * buttons and timers run their handlers through RunHandler; group boxes have their frame drawn by
 * hand; the progress bar is styled and repainted at once on every change.
 */
#include "simple_controls.h"

#include <QFontMetrics>
#include <QPainter>

#include "error_box.h"

TLabel::TLabel(QWidget* parent, const QString& caption) : QLabel(caption, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::AutoSize()
{
    // The label only ever grows; a caption shorter than the given width leaves the label as it is.
    int needed = sizeHint().width();
    if (needed > width())
        resize(needed, height());
}

void PaintClassicGroupFrame(QGroupBox* group)
{
    QPainter painter(group);
    const QFontMetrics metrics(group->font());
    // The top line sits at half the caption's height, so it passes through the middle of the
    // caption text.
    const int lineY = metrics.height() / 2;
    const QRect frame(0, lineY, group->width() - 1, group->height() - lineY - 1);
    const QPalette& colors = group->palette();
    painter.setPen(colors.color(QPalette::Dark));
    // A Dark rectangle and a Light one, a pixel apart, make the etched line. The frame is a pixel
    // inside the widget, so both rectangles fit.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(colors.color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    const QString caption = group->title();
    if (caption.isEmpty())
        return;
    QRect captionRect(8, 0, metrics.horizontalAdvance(caption), metrics.height());
    // The caption's box, starting 8 px from the left, is filled with the window colour to blank
    // out the line beneath the text.
    painter.fillRect(captionRect, colors.color(QPalette::Window));
    painter.setPen(colors.color(QPalette::WindowText));
    painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
}

TButton::TButton(QWidget* parent, const QString& caption) : QPushButton(caption, parent)
{
    connect(this, &QPushButton::clicked, this, [this] {
        // With no handler set, a click does nothing.
        if (OnClick)
            RunHandler(OnClick);
    });
}

TGroupBox::TGroupBox(QWidget* parent, const QString& caption) : QGroupBox(caption, parent) {}

void TGroupBox::paintEvent(QPaintEvent*)
{
    PaintClassicGroupFrame(this);
}

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QProgressBar { background-color: #808080; border: none; }"
                                 "QProgressBar::chunk { background-color: #00FF00; }"));
}

void TProgressBar::SetPosition(int position)
{
    setValue(position);
    // repaint draws now rather than waiting for the event loop, which a sweep does not run.
    repaint();
}

TTimer::TTimer(QObject* parent, int interval) : QObject(parent)
{
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (OnTimer)
            RunHandler(OnTimer);
    });
}

void TTimer::SetEnabled(bool enabled)
{
    // Starting an active QTimer would restart its countdown, so start is called only when it is
    // stopped.
    if (enabled && !timer_.isActive())
        timer_.start();
    else if (!enabled)
        timer_.stop();
}
