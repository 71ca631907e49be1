#pragma once
// The application object: Qt's, with the one guarantee the window relies on, that an error
// escaping any handler is shown and the event loop goes on.

#include <QApplication>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
