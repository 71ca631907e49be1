/*
 * Shows the chaos game one jump at a time as a child widget laid over the picture, drawing only
 * its own marks on top. The walker works on a copy of the model's vertices and random state, so
 * the exploration itself never advances. Steps arrive from the keys or from the timer, which Play
 * starts and the spin box paces. Each step is appended to a fading trail of at most FadingSteps
 * entries, repainted, and passed to the Sound and Announce hooks. Leave and Close stop the timer
 * and schedule the widget's own deletion.
 */
#include "step_through_overlay.h"

#include <algorithm>
#include <vector>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int RingRadius = 9;
constexpr int DotRadius = 3;

}  // namespace

// The vertex coordinates are copied here, so Vertex reads this copy even if the model changes
// later.
StepThroughOverlay::StepThroughOverlay(QWidget* picture, const TChaosModel& model, std::uint64_t randomState,
                                       Hooks hooks)
    : QWidget(picture),
      vertexX_(model.VertexX),
      vertexY_(model.VertexY),
      walker_(model, randomState),
      hooks_(std::move(hooks)),
      timer_(new QTimer(this)),
      play_(new QPushButton(tr("&Play"), this)),
      pace_(new QSpinBox(this)),
      help_(new QLabel(tr("Right or Space: a step, with Shift ten; P: play; Esc: leave"), this))
{
    setObjectName(QStringLiteral("StepThroughOverlay"));
    setAccessibleName(tr("Step through"));
    setAccessibleDescription(help_->text());
    // Taking the parent's whole rect lets the overlay cover the picture and receive its clicks and
    // keys.
    setGeometry(picture->rect());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);

    pace_->setRange(MinPace, MaxPace);
    pace_->setValue(5);
    pace_->setSuffix(tr(" steps/s"));
    pace_->setAccessibleName(tr("Steps per second"));
    play_->setFocusPolicy(Qt::NoFocus);
    play_->setCheckable(true);
    help_->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 160); padding: 2px;"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(play_);
    bar->addWidget(pace_);
    bar->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(help_, 0, Qt::AlignLeft);
    column->addStretch();
    column->addLayout(bar);

    connect(play_, &QPushButton::toggled, this, [this](bool on) { SetPlaying(on); });
    // MinPace is 1, so the division never meets zero: 5 steps a second gives 200 ms, and 50 gives
    // 20 ms.
    connect(pace_, &QSpinBox::valueChanged, this, [this](int pace) { timer_->setInterval(1000 / pace); });
    connect(timer_, &QTimer::timeout, this, [this] { Step(1); });
    timer_->setInterval(1000 / pace_->value());
}

// Every step enters the trail, but only the last one is sounded and announced. Shift with Space
// therefore gives ten jumps and one note.
void StepThroughOverlay::Step(int count)
{
    for (int i = 0; i < count; ++i) {
        shown_.push_back(walker_.Next());
        ++jumps_;
        // Dropping from the front keeps the trail at FadingSteps, with the newest step last, as
        // paintEvent expects.
        if (shown_.size() > std::size_t(FadingSteps))
            shown_.pop_front();
    }
    update();
    const SweepStep& step = shown_.back();
    if (hooks_.Sound)
        hooks_.Sound(step.Vertex);
    if (hooks_.Announce)
        hooks_.Announce(Announcement(jumps_, step, Vertex(step.Vertex)));
}

void StepThroughOverlay::SetPlaying(bool playing)
{
    if (playing)
        timer_->start();
    else
        timer_->stop();
    // The button's toggled signal calls back into this method. This guard only changes the check
    // when P or a direct call got out of step with it, so the round trip ends after one pass.
    if (play_->isChecked() != playing)
        play_->setChecked(playing);
    play_->setText(playing ? tr("&Pause") : tr("&Play"));
}

bool StepThroughOverlay::Playing() const
{
    // The timer is the only record of playing, so Pause and Close both show as not playing.
    return timer_->isActive();
}

void StepThroughOverlay::SetPace(int stepsPerSecond)
{
    // The spin box's valueChanged signal updates the timer interval, so a new pace takes effect
    // while playing.
    pace_->setValue(std::clamp(stepsPerSecond, MinPace, MaxPace));
}

int StepThroughOverlay::Pace() const
{
    return pace_->value();
}

void StepThroughOverlay::Leave()
{
    // Close runs first, so the timer is stopped before Left reacts to the overlay's end.
    Close();
    if (hooks_.Left)
        hooks_.Left();
}

void StepThroughOverlay::Close()
{
    timer_->stop();
    hide();
    // The deletion is deferred to the event loop, so this can be called from inside this widget's
    // own key handler.
    deleteLater();
}

QPoint StepThroughOverlay::Vertex(std::int32_t slot) const
{
    // The slot indexes the fixed arrays directly, so it must lie in 0..VertexSlots-1.
    return QPoint(vertexX_[std::size_t(slot)], vertexY_[std::size_t(slot)]);
}

QString StepThroughOverlay::Announcement(std::int64_t jump, const SweepStep& step, QPoint vertex)
{
    QString text = QStringLiteral("jump %1: toward vertex %2 at %3, %4; now %5, %6")
                       .arg(jump)
                       .arg(step.Vertex + 1)
                       .arg(vertex.x())
                       .arg(vertex.y())
                       .arg(step.X, 0, 'f', 1)
                       .arg(step.Y, 0, 'f', 1);
    text += step.Hit ? QStringLiteral(", pixel %1, %2").arg(step.HitX).arg(step.HitY)
                     : QStringLiteral(", outside the picture");
    return text;
}

std::int32_t StepThroughOverlay::VertexNote(const PitchMapping& pitch, std::int32_t vertex)
{
    const SemitoneSet scale = ScaleOf(pitch.Scale).Semitones;
    // The double modulo keeps pitch classes below the key non-negative. For note 58 in key 60: -2
    // % 12 is -2, plus 12 gives 10, and 10 % 12 is 10.
    const auto inScale = [&](std::int32_t note) { return scale.Has(((note - pitch.Key) % 12 + 12) % 12); };
    std::vector<std::int32_t> notes;
    for (std::int32_t note = pitch.LowestNote; note <= pitch.HighestNote; ++note)
        if (inScale(note))
            notes.push_back(note);
    if (notes.empty())
        return (pitch.LowestNote + pitch.HighestNote) / 2;
    const std::size_t middle = notes.size() / 2;
    // The note is counted from the middle of the in-range notes and wraps around. With 7 notes the
    // middle is index 3, and vertex 5 gives (3 + 5) % 7 = 1. A negative slot counts as 0.
    return notes[(middle + std::size_t(std::max(vertex, 0))) % notes.size()];
}

void StepThroughOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(shown_.size());
    for (int i = 0; i < count; ++i) {
        const SweepStep& step = shown_[std::size_t(i)];
        // The newest step in full, the older ones fainter the older they are.
        const int alpha = 255 * (i + 1) / count;
        const QPointF from(step.FromX, step.FromY);
        const QPointF to(step.X, step.Y);
        // A 3-pixel black line under a 1-pixel yellow one keeps the path visible on both light and
        // dark pixels.
        painter.setPen(QPen(QColor(0, 0, 0, alpha), 3));
        painter.drawLine(from, to);
        painter.setPen(QPen(QColor(255, 210, 0, alpha), 1));
        painter.drawLine(from, to);
        painter.setPen(QPen(QColor(0, 0, 0, alpha), 1));
        painter.setBrush(QColor(255, 40, 40, alpha));
        painter.drawEllipse(to, DotRadius, DotRadius);
        painter.setBrush(Qt::NoBrush);
    }
    if (count == 0)
        return;
    const SweepStep& newest = shown_.back();
    const QPointF vertex = Vertex(newest.Vertex);
    painter.setPen(QPen(Qt::black, 3));
    // The ring marks the vertex that the newest step jumped toward, drawn black under cyan for
    // contrast.
    painter.drawEllipse(vertex, RingRadius, RingRadius);
    painter.setPen(QPen(QColor(0, 255, 255), 1));
    painter.drawEllipse(vertex, RingRadius, RingRadius);
    if (newest.Hit) {
        // The hit pixel in a square ring, the pixel itself left to be seen.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(QRect(newest.HitX - 2, newest.HitY - 2, 4, 4));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(QRect(newest.HitX - 3, newest.HitY - 3, 6, 6));
    }
}

bool StepThroughOverlay::event(QEvent* event)
{
    // Esc leaves the overlay, before any shortcut of the window (Stop Playback) takes it.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_P || key == Qt::Key_Space || key == Qt::Key_Right) {
            // Accepting the override sends these keys on to keyPressEvent as ordinary key presses.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void StepThroughOverlay::mousePressEvent(QMouseEvent* event)
{
    // Accepting stops the click from reaching the picture underneath. Taking the focus lets the
    // step keys work after a click.
    event->accept();
    setFocus(Qt::MouseFocusReason);
}

void StepThroughOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void StepThroughOverlay::keyPressEvent(QKeyEvent* event)
{
    // Shift gives ten steps for Right and Space. P and Esc ignore it.
    const int steps = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Space:
        Step(steps);
        break;
    case Qt::Key_P:
        SetPlaying(!Playing());
        break;
    case Qt::Key_Escape:
        Leave();
        break;
    default:
        // Other keys go to the base handler, so they can still reach the parent.
        QWidget::keyPressEvent(event);
    }
}
