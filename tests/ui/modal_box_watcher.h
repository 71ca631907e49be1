#pragma once
// Closes the next message box the program shows, remembering what it said; a message box waits
// for the user, so a test arms the watcher before the step that shows one.

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

struct ModalBoxWatcher {
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    int Shown = 0;

    void Arm()
    {
        QTimer::singleShot(50, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                Arm();
                return;
            }
            ++Shown;
            Title = box->windowTitle();
            Text = box->text();
            Icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
    }
};

// Cancels the next progress dialog as soon as it shows, and arms `watcher` for the box that says
// what the cancel did.
inline void CancelNextProgress(ModalBoxWatcher& watcher)
{
    QTimer::singleShot(2, [&watcher] {
        if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            watcher.Arm();
            progress->cancel();
            return;
        }
        CancelNextProgress(watcher);
    });
}
