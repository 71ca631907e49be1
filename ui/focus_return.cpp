#include "focus_return.h"

#include <QApplication>

namespace {

// The window given the keyboard back last. Its activation may still be on its way when the next
// box opens (an error box right after a file dialog), and that box returns the keyboard there too.
QPointer<QWidget> LastReturnedWindow;

}  // namespace

FocusReturn::FocusReturn() : window_(QApplication::activeWindow()), control_(QApplication::focusWidget())
{
    if (!window_)
        window_ = control_ ? control_->window() : LastReturnedWindow.data();
    if (!control_ && window_)
        control_ = window_->focusWidget();
}

FocusReturn::~FocusReturn()
{
    // A window closed meanwhile, or a control hidden or disabled, is left alone.
    if (!window_ || !window_->isVisible())
        return;
    window_->activateWindow();
    LastReturnedWindow = window_;
    if (control_ && control_->window() == window_ && control_->isVisible() && control_->isEnabled())
        control_->setFocus(Qt::ActiveWindowFocusReason);
}
