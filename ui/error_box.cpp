/*
 * Turns errors into a modal error box over the active window: an exception's message is taken and
 * given a closing full stop, and afterwards the keyboard goes back where it was.
 */
#include "error_box.h"

#include <QApplication>
#include <QMessageBox>

#include "focus_return.h"

QString ExceptionMessage(const QString& message)
{
    // "Disk full" becomes "Disk full."; "Done." and "" stay as they are.
    if (message.isEmpty() || message.endsWith(u'.'))
        return message;
    return message + u'.';
}

void ShowException(const QString& message)
{
    const FocusReturn back;
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), ExceptionMessage(message),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void ShowException(std::exception_ptr error)
{
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        // An error without a message of its own is shown with an empty one.
    }
    ShowException(message);
}

void RunHandler(const std::function<void()>& handler)
{
    // Every exception stops here, whatever its type.
    try {
        handler();
    } catch (...) {
        ShowException(std::current_exception());
    }
}
