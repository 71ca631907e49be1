#include "track_bar.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>

#include "error_box.h"

namespace {

bool IsMovementKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

}  // namespace

TTrackBar::TTrackBar(QWidget* parent, int min, int max, int position, int frequency) : QSlider(Qt::Horizontal, parent)
{
    setRange(min, max);
    setValue(position);
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(frequency);
    // Every value the user drags through is a movement of its own, not only the one at the release.
    setTracking(true);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (!settingPosition_)
            ReportUserChange(isSliderDown() ? UserMove::Dragging : UserMove::Stepped);
    });
}

void TTrackBar::SetPosition(int position)
{
    position = std::clamp(position, minimum(), maximum());
    if (position == value())
        return;
    // The handler runs here, on this call's stack, rather than from the signal: an error it raises
    // must travel back to whoever set the position, as the handler chains expect.
    bool outer = settingPosition_;
    settingPosition_ = true;
    setValue(position);
    settingPosition_ = outer;
    if (OnChange)
        OnChange();
}

void TTrackBar::MoveAsUser(int position)
{
    bool outer = settingPosition_;
    settingPosition_ = true;
    setValue(std::clamp(position, minimum(), maximum()));
    settingPosition_ = outer;
    ReportUserChange(UserMove::Stepped);
}

void TTrackBar::keyPressEvent(QKeyEvent* event)
{
    int before = value();
    QSlider::keyPressEvent(event);
    // A key that pushes against either end still counts as a movement.
    if (IsMovementKey(event->key()) && value() == before)
        ReportUserChange(UserMove::Stepped);
}

void TTrackBar::keyReleaseEvent(QKeyEvent* event)
{
    QSlider::keyReleaseEvent(event);
    if (IsMovementKey(event->key()) && !event->isAutoRepeat())
        ReportUserChange(UserMove::Stepped);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    const bool held = isSliderDown();
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        ReportUserChange(held ? UserMove::Released : UserMove::Stepped);
}

void TTrackBar::ReportUserChange(UserMove move)
{
    if (OnChange)
        RunHandler(OnChange);
    if (OnUserMove)
        OnUserMove(move);
}
