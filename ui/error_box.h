#pragma once
// How an error that reaches the window is shown: a message box with an error icon, an OK button
// and the application's name as its title, after which the program goes on.

#include <exception>
#include <functional>

#include <QString>

// The message as shown: a full stop is appended unless the message is empty or already ends with one.
QString ExceptionMessage(const QString& message);

// Shows the message box and returns when the user has dismissed it.
void ShowException(const QString& message);
// The message of whatever `error` holds; an exception that is not a std::exception has none.
void ShowException(std::exception_ptr error);

// Runs a handler where Qt called the program. Qt cannot unwind through its own frames, so every
// error stops here and is shown.
void RunHandler(const std::function<void()>& handler);
