// Vertices > Vertex Colours…: the dialog over the window's exploration; the picture follows each
// change while the dialog is open.

#include <algorithm>

#include "main_window.h"
#include "vertex_colours_dialog.h"

void TMainWindow::AskForVertexColours()
{
    const Explorer& core = form_->Core();
    const TChaosModel& model = core.Model();
    std::vector<VertexPlace> places;
    for (std::int32_t i = 0; i < model.VertexCount; ++i)
        places.push_back({model.VertexX[std::size_t(i)], model.VertexY[std::size_t(i)]});
    // Slots whose vertex was undone keep their hits, and so their colour.
    const std::int32_t slotCount = std::max(model.VertexCount, core.Credits().Vertices());
    VertexColoursDialog dialog(core.Palette(), std::move(places), slotCount, this);
    dialog.OnChange = [this](const VertexPalette& palette) { form_->SetVertexPalette(palette); };
    dialog.exec();
}
