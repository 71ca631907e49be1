#pragma once
// The controls whose behaviour Qt already has, with the few settings the window gives them.

#include <functional>

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

class TLabel : public QLabel {
public:
    TLabel(QWidget* parent, const QString& caption);
    // Widens the label to the right when its caption needs more room than it was given, so that
    // no caption is cut off where this font runs wider than the one the layout was drawn with.
    void AutoSize();
};

class TButton : public QPushButton {
public:
    TButton(QWidget* parent, const QString& caption);
    std::function<void()> OnClick;
};

// The classic frame of a group, painted in place of the style's: an etched line with the caption
// set into its top edge, so the whole height of the group is inside the frame.
void PaintClassicGroupFrame(QGroupBox* group);

class TGroupBox : public QGroupBox {
public:
    TGroupBox(QWidget* parent, const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A lime bar on a grey ground without a text, range 0 to 100.
class TProgressBar : public QProgressBar {
public:
    explicit TProgressBar(QWidget* parent);
    int Position() const { return value(); }
    // Shown at once: a sweep does not let the event loop run, yet its progress must be seen.
    void SetPosition(int position);
};

// A repeating timer. Enabling it while it runs leaves the running interval alone.
class TTimer : public QObject {
public:
    explicit TTimer(QObject* parent, int interval = 1000);
    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool enabled);
    int Interval() const { return timer_.interval(); }

    std::function<void()> OnTimer;

private:
    QTimer timer_;
};
