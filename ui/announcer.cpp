/*
 * Speaks to screen readers through a hidden, zero-sized label: each message becomes its text and
 * accessible name, and then an alert event is raised.
 */
#include "announcer.h"

#include <QAccessible>
#include <QLabel>

Announcer::Announcer(QWidget* parent) : label_(new QLabel(parent))
{
    label_->setObjectName(QStringLiteral("Announcer"));
    label_->setGeometry(0, 0, 0, 0);
    label_->setAccessibleName(QString());
    label_->hide();
}

void Announcer::Announce(const QString& message)
{
    label_->hide();
    label_->setText(message);
    label_->setAccessibleName(message);
    label_->show();
    QAccessibleEvent alert(label_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QString Announcer::Last() const
{
    // Before any announcement the label holds no text, so this is empty.
    return label_->text();
}
