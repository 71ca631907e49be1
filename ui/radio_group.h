#pragma once
// A framed group of radio buttons laid out in columns, filled column by column. Its click handler
// runs only when the user selects an item other than the selected one.

#include <functional>
#include <vector>

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items, int columns, int itemIndex);

    int ItemIndex() const { return itemIndex_; }
    int Columns() const { return columns_; }
    int Count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
    // Selects an item as the program does, not the user: the click handler does not run. An index
    // outside the items selects none (ItemIndex -1): a choice made elsewhere, as in a menu, holds;
    // clicking any item then chooses it.
    void SetItemIndex(int index);

    // Places the items in the group's present size. Qt tells a hidden widget of its new size only
    // when it is shown; the window calls this after placing the group.
    void ArrangeButtons();

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ButtonToggled(int index, bool checked);

    int columns_;
    int itemIndex_;
    std::vector<QRadioButton*> buttons_;
    QButtonGroup* group_;
};
