#pragma once
// A horizontal slider that reports its changes the way the window's handlers expect: setting the
// position runs the change handler at once, but only when the clamped position differs; every
// movement the user makes runs it, and so does the end of a drag or of a key press, even when the
// position stayed where it was.

#include <functional>

#include <QSlider>

class TTrackBar : public QSlider {
public:
    TTrackBar(QWidget* parent, int min, int max, int position, int frequency);

    int Position() const { return value(); }
    void SetPosition(int position);
    // Moves to `position`, clamped, as the user moves the slider: the change handler runs once,
    // also when the position stays.
    void MoveAsUser(int position);
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Frequency() const { return tickInterval(); }

    std::function<void()> OnChange;

    // After the change handler, for the user's movements only: how the slider was moved.
    enum class UserMove {
        Dragging,  // the handle is held
        Released,  // the handle let go, at the end of a drag
        Stepped,   // a key, a click on the groove, a typed value
    };
    std::function<void(UserMove)> OnUserMove;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ReportUserChange(UserMove move);

    bool settingPosition_ = false;
};
