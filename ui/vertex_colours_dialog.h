#pragma once
// Vertices > Vertex Colours…: the vertex slots in use with their colours. A colour is changed
// with the colour dialog, or a whole palette chosen; every change reaches OnChange at once, so
// the picture follows while the dialog is open.

#include <cstdint>
#include <functional>
#include <vector>

#include <QDialog>

#include "vertex_palette.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;

struct VertexPlace {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

class VertexColoursDialog : public QDialog {
public:
    // `places` are the vertices of slots 0, 1, ... (a slot without a place, as one whose vertex
    // was undone after its hits were counted, shows no position).
    VertexColoursDialog(const VertexPalette& palette, std::vector<VertexPlace> places, std::int32_t slotCount,
                        QWidget* parent);

    const VertexPalette& Palette() const { return palette_; }
    QListWidget* Vertices() const { return list_; }
    QComboBox* Palettes() const { return palettes_; }

    // Asks for a new colour of the slot (the colour dialog) and applies it; nothing on Cancel.
    void ChangeColour(std::int32_t slot);
    // A whole palette by its key (vertex_palette.h); an unknown key changes nothing.
    void UsePalette(std::string_view key);

    std::function<void(const VertexPalette&)> OnChange;

private:
    void ShowColours();

    VertexPalette palette_;
    std::vector<VertexPlace> places_;
    QListWidget* list_;
    QComboBox* palettes_;
};
