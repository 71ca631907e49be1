#include "edit_box.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

#include "error_box.h"

TEdit::TEdit(QWidget* parent, const QString& text, bool numbersOnly)
    : QLineEdit(text, parent), numbersOnly_(numbersOnly)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (settingText_)
            return;
        edited_ = true;
        if (OnChange && !OnEditingDone)
            RunHandler(OnChange);
    });
    // Cleared first: a box the done handler shows takes the focus, which is leaving the box again.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (edited_ && OnEditingDone) {
            edited_ = false;
            RunHandler(OnEditingDone);
        }
    });
}

void TEdit::SetText(const QString& text)
{
    if (text == this->text())
        return;
    // As with the slider, the handler runs on this call's stack so that the chains of nested
    // handlers unwind through the program's own frames only.
    bool outer = settingText_;
    settingText_ = true;
    setText(text);
    settingText_ = outer;
    edited_ = false;
    if (OnChange)
        OnChange();
}

namespace {

// Whether an enabled action of `window` has `key` as one of its shortcuts.
bool WindowActionOwns(const QWidget* window, const QKeyEvent* key)
{
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : window->findChildren<QAction*>())
        if (action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    return false;
}

}  // namespace

bool TEdit::event(QEvent* event)
{
    // Not claiming the key lets the shortcut through.
    if (event->type() == QEvent::ShortcutOverride && WindowActionOwns(window(), static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    // Only typed characters are filtered: pasting, and every key that edits or moves, still work,
    // so other text can reach the box through the clipboard.
    if (numbersOnly_ && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            for (QChar c : typed) {
                if (c < u'0' || c > u'9') {
                    event->accept();
                    return;
                }
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}
