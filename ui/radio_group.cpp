#include "radio_group.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>

#include "error_box.h"
#include "simple_controls.h"

TRadioGroup::TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items, int columns, int itemIndex)
    : QGroupBox(caption, parent), columns_(std::max(columns, 1)), itemIndex_(itemIndex), group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        buttons_.push_back(button);
    }
    if (itemIndex_ >= 0 && itemIndex_ < Count())
        buttons_[static_cast<std::size_t>(itemIndex_)]->setChecked(true);
    // Connected after the initial selection, so building the group runs no handler.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) { ButtonToggled(id, checked); });
    ArrangeButtons();
}

void TRadioGroup::paintEvent(QPaintEvent*)
{
    PaintClassicGroupFrame(this);
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons()
{
    if (buttons_.empty())
        return;
    // Rows are shared out below the caption; the first column holds the first ceil(n / columns)
    // items, the next column the following ones.
    const int perColumn = (Count() + columns_ - 1) / columns_;
    const int captionHeight = QFontMetrics(font()).height();
    const int buttonWidth = (width() - 10) / columns_;
    const int room = height() - captionHeight - 5;
    const int buttonHeight = room / perColumn;
    const int topMargin = captionHeight + 1 + (room % perColumn) / 2;
    for (int i = 0; i < Count(); ++i) {
        QRadioButton* button = buttons_[static_cast<std::size_t>(i)];
        button->setGeometry((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin, buttonWidth,
                            buttonHeight);
    }
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= Count()) {
        // An exclusive group keeps one button checked; unchecking the last one needs it relaxed.
        itemIndex_ = -1;
        group_->setExclusive(false);
        for (QRadioButton* button : buttons_)
            button->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    itemIndex_ = index;
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
}

void TRadioGroup::ButtonToggled(int index, bool checked)
{
    // The group reports the newly checked button, however the user chose it: mouse, arrow keys or
    // the space bar. Choosing the selected item again toggles nothing.
    if (!checked || index == itemIndex_)
        return;
    itemIndex_ = index;
    if (OnClick)
        RunHandler(OnClick);
}
