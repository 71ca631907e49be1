#pragma once
// Tells a screen reader what happens without the user's doing (a sweep's end, a row's): a label
// no one sees, whose text screen readers speak when it appears as an alert.

#include <QString>

class QLabel;
class QWidget;

class Announcer {
public:
    // The label lives on `parent`, which owns it.
    explicit Announcer(QWidget* parent);

    void Announce(const QString& message);
    QString Last() const;

private:
    QLabel* label_;
};
