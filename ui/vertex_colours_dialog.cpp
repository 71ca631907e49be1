/*
 * Lists the vertex slots with a swatch, a position and a hex colour, and lets the user recolour
 * one slot or replace the whole palette. The dialog edits its own copy of the palette.
 * ChangeColour and UsePalette both change that copy, refresh the list through ShowColours and hand
 * the whole palette to OnChange. When there are no slots, the list holds one disabled placeholder,
 * and both methods and ShowColours return early on a disabled list.
 */
#include "vertex_colours_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QColor ToQColor(TColor color)
{
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

QIcon Swatch(TColor color)
{
    // The swatch matches the list's icon size set in the constructor.
    QPixmap swatch(24, 16);
    swatch.fill(ToQColor(color));
    QPainter frame(&swatch);
    frame.setPen(Qt::black);
    // With a 1-pixel pen, drawRect covers one pixel past its size, so width-1 and height-1 keep
    // the frame inside the pixmap.
    frame.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    return QIcon(swatch);
}

QString Hex(TColor color)
{
    // Each channel is printed as two zero-padded hex digits and then uppercased: red 255, green 0,
    // blue 16 gives "FF0010".
    return QStringLiteral("%1%2%3")
        .arg(RedOf(color), 2, 16, QLatin1Char('0'))
        .arg(GreenOf(color), 2, 16, QLatin1Char('0'))
        .arg(BlueOf(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

}  // namespace

VertexColoursDialog::VertexColoursDialog(const VertexPalette& palette, std::vector<VertexPlace> places,
                                         std::int32_t slotCount, QWidget* parent)
    : QDialog(parent),
      palette_(palette),
      places_(std::move(places)),
      list_(new QListWidget(this)),
      palettes_(new QComboBox(this))
{
    setWindowTitle(tr("Vertex Colours"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("The schemes By Vertex colour each hit with the colour of the vertex it jumped "
                                "toward. Double-click a vertex to change its colour."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    list_->setIconSize(QSize(24, 16));
    list_->setAccessibleName(tr("Vertices and their colours"));
    // The list items start empty and get their text and icon from ShowColours at the end of the
    // constructor.
    for (std::int32_t slot = 0; slot < std::clamp(slotCount, 0, VertexSlots); ++slot)
        list_->addItem(new QListWidgetItem(list_));
    if (list_->count() == 0) {
        list_->addItem(tr("No vertex yet: place some with left clicks."));
        list_->setEnabled(false);
    } else {
        list_->setCurrentRow(0);
    }
    layout->addWidget(list_);
    // itemActivated fires on a double-click or Enter, so both open the colour dialog for that row.
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ChangeColour(list_->row(item)); });

    auto* change = new QPushButton(tr("&Change Colour…"), this);
    change->setEnabled(list_->isEnabled());
    connect(change, &QPushButton::clicked, this, [this] { ChangeColour(list_->currentRow()); });
    layout->addWidget(change);

    auto* form = new QFormLayout;
    // Index 0 stands for the current colours. Index i above 0 maps to VertexPalettes[i - 1].
    palettes_->addItem(tr("(as chosen)"));
    for (const VertexPaletteEntry& entry : VertexPalettes)
        palettes_->addItem(QString::fromUtf8(entry.Key.data(), qsizetype(entry.Key.size())));
    form->addRow(tr("&Palette:"), palettes_);
    // activated fires only for a user's choice, not for setCurrentIndex, so ChangeColour and
    // UsePalette can set the combo without looping back here.
    connect(palettes_, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            UsePalette(VertexPalettes[std::size_t(index - 1)].Key);
    });
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, which is routed to accept, so the dialog ends as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
    ShowColours();
}

void VertexColoursDialog::ShowColours()
{
    if (!list_->isEnabled())
        return;
    for (int slot = 0; slot < list_->count(); ++slot) {
        const TColor color = palette_[std::size_t(slot)];
        QListWidgetItem* item = list_->item(slot);
        // A slot past the end of places_ shows no position, as in "Vertex 3: #FF0010" rather than
        // "Vertex 3 at 120, 45: #FF0010".
        const QString where = std::size_t(slot) < places_.size()
                                  ? tr(" at %1, %2").arg(places_[std::size_t(slot)].X).arg(places_[std::size_t(slot)].Y)
                                  : QString();
        item->setText(tr("Vertex %1%2: #%3").arg(slot + 1).arg(where, Hex(color)));
        item->setIcon(Swatch(color));
    }
}

void VertexColoursDialog::ChangeColour(std::int32_t slot)
{
    if (!list_->isEnabled() || slot < 0 || slot >= list_->count())
        return;
    const QColor chosen =
        QColorDialog::getColor(ToQColor(palette_[std::size_t(slot)]), this, tr("Colour of Vertex %1").arg(slot + 1));
    // An invalid colour is what the dialog returns on Cancel, and it leaves the palette unchanged.
    if (!chosen.isValid())
        return;
    palette_[std::size_t(slot)] =
        RgbColor(std::uint8_t(chosen.red()), std::uint8_t(chosen.green()), std::uint8_t(chosen.blue()));
    // A hand-picked colour no longer matches any named palette, so the combo returns to "(as
    // chosen)".
    palettes_->setCurrentIndex(0);
    ShowColours();
    if (OnChange)
        OnChange(palette_);
}

void VertexColoursDialog::UsePalette(std::string_view key)
{
    const VertexPaletteEntry* entry = FindVertexPalette(key);
    if (entry == nullptr)
        return;
    palette_ = entry->Make();
    // The entry's offset in VertexPalettes plus 1, for the "(as chosen)" item, gives its combo
    // index.
    palettes_->setCurrentIndex(int(entry - VertexPalettes.data()) + 1);
    ShowColours();
    if (OnChange)
        OnChange(palette_);
}
