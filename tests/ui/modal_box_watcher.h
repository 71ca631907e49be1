#pragma once
// Closes the next message box the program shows, remembering what it said; a message box waits
// for the user, so a test arms the watcher before the step that shows one. A watcher that is
// destroyed or replaced stops looking, so a box that never came is not closed in a later step.

#include <memory>

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

struct ModalBoxWatcher {
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    int Shown = 0;
    // Owns the pending looks: they end with it.
    std::unique_ptr<QObject> Looking = std::make_unique<QObject>();

    void Arm()
    {
        QTimer::singleShot(50, Looking.get(), [this] {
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

// Cancels the next progress dialog as soon as it shows; `canceller` owns the pending looks.
inline void CancelNextProgress(QObject* canceller)
{
    QTimer::singleShot(2, canceller, [canceller] {
        if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            progress->cancel();
            return;
        }
        CancelNextProgress(canceller);
    });
}
