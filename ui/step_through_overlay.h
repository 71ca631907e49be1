#pragma once
// Vertices > Step Through: a teaching overlay over the picture that walks the chaos game one jump
// at a time, on a copy of the state, so that the exploration, its generator and its picture stay
// exactly as they are. Each step is the next iteration that chooses a vertex, as Run would take it
// at the From multiplier (sweep_step_walker.h): a line from the old point to the new one, the
// chosen vertex ringed, the new point as a dot, the hit pixel marked, older steps fading. It is a
// child widget drawn over the picture and never into the picture's image.
//
// Keys, while it has the focus: Right or Space one step, with Shift ten; P plays and pauses; Esc
// leaves. Play runs the steps at 1 to 50 a second. Each step sounds a short note of the chosen
// vertex's own pitch and is told to a screen reader.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>

#include <QPoint>
#include <QString>
#include <QWidget>

#include "chaos_model.h"
#include "pitch_mapping.h"
#include "sweep_step_walker.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

class StepThroughOverlay : public QWidget {
public:
    struct Hooks {
        std::function<void(const QString& message)> Announce;
        std::function<void(std::int32_t vertex)> Sound;  // a short note for the vertex in that slot
        std::function<void()> Left;                      // after Esc, as the overlay goes
    };

    // Covers `picture`, which owns it, and walks from a copy of `model` and `randomState`.
    StepThroughOverlay(QWidget* picture, const TChaosModel& model, std::uint64_t randomState, Hooks hooks);

    // `count` steps, as the keys and Play take them; the last is drawn, sounded and told.
    void Step(int count);
    void SetPlaying(bool playing);
    bool Playing() const;
    // Steps a second while playing, 1 to 50 (others are brought into the range).
    void SetPace(int stepsPerSecond);
    int Pace() const;
    // Ends the overlay: Left is told, and the widget deletes itself.
    void Leave();
    // Ends the overlay without giving the keyboard back: the picture has changed under it, so its
    // walk from the old state is no longer the picture's.
    void Close();

    // The steps taken so far, and the newest ones still on the screen (the newest last).
    std::int64_t Jumps() const { return jumps_; }
    const std::deque<SweepStep>& Shown() const { return shown_; }

    // What a screen reader is told of jump `jump` ("jump 12: toward vertex 2 at 462, 372; now
    // 374.5, 125.0, pixel 374, 125"); vertices are numbered from 1, as they were placed.
    static QString Announcement(std::int64_t jump, const SweepStep& step, QPoint vertex);
    // The note of vertex slot `vertex`: the vertex's own step up the scale in use from the middle
    // of the pitch range, wrapping within the range.
    static std::int32_t VertexNote(const PitchMapping& pitch, std::int32_t vertex);

    static constexpr int FadingSteps = 12;  // steps still drawn, the older ones fainter
    static constexpr int MinPace = 1;
    static constexpr int MaxPace = 50;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A click on the overlay is not a click on the picture: no vertex is placed while it is up.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPoint Vertex(std::int32_t slot) const;

    std::array<std::int32_t, VertexSlots> vertexX_;
    std::array<std::int32_t, VertexSlots> vertexY_;
    StepWalker walker_;
    Hooks hooks_;
    std::deque<SweepStep> shown_;
    std::int64_t jumps_ = 0;
    QTimer* timer_;
    QPushButton* play_;
    QSpinBox* pace_;
    QLabel* help_;
};
