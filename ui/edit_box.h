#pragma once
// A one-line edit box whose change handler runs for every change of its text, inside the setter
// when the program writes a different text, and for every edit the user makes. Writing the text it
// already holds runs nothing. A box with a done handler takes what the user types as a whole
// instead: the user's edits run no change handler, and the done handler runs once the user has
// edited the text and presses Enter or leaves the box.
//
// A key that a menu item of its window owns (Ctrl+Z, Ctrl+E, ...) is left to that item, though the
// line edit has a binding of its own for it.

#include <functional>

#include <QLineEdit>

class TEdit : public QLineEdit {
public:
    TEdit(QWidget* parent, const QString& text, bool numbersOnly = false);

    QString Text() const { return text(); }
    void SetText(const QString& text);
    bool NumbersOnly() const { return numbersOnly_; }

    std::function<void()> OnChange;
    std::function<void()> OnEditingDone;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool numbersOnly_;
    bool settingText_ = false;
    bool edited_ = false;  // by the user, since the program last wrote the text
};
