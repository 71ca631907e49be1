#include "simple_controls.h"

#include "error_box.h"

TLabel::TLabel(QWidget* parent, const QString& caption) : QLabel(caption, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

TButton::TButton(QWidget* parent, const QString& caption) : QPushButton(caption, parent)
{
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            RunHandler(OnClick);
    });
}

TGroupBox::TGroupBox(QWidget* parent, const QString& caption) : QGroupBox(caption, parent) {}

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
    if (enabled && !timer_.isActive())
        timer_.start();
    else if (!enabled)
        timer_.stop();
}
