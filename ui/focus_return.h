#pragma once
// Gives the keyboard back, when a dialog, a message box or a progress box has closed, to the window
// and the control that had it when the box opened. Not every window system activates the window
// below a modal one that goes away (none does without a window manager), and until one is active
// no key, shortcut or Alt menu reaches the program, however long the user types.
//
// Made before the box and destroyed after it: { FocusReturn back; QMessageBox box(...); box.exec(); }

#include <QPointer>
#include <QWidget>

class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> control_;
};
