// The window's side of the Vertices menu: presets placed with their marks, and the last vertex
// taken back with its mark.

#include "Unit1.h"
#include "vertex_presets.h"

void TForm1::PlacePreset(const VertexPreset& preset)
{
    ButtonResetClick(ButtonReset);
    explorer_.PlacePreset(preset);
    for (std::int32_t i = 0; i < explorer_.Model().VertexCount; ++i)
        marks_.Placed(PaintBox1->Canvas(), preset.Vertices[std::size_t(i)].X, preset.Vertices[std::size_t(i)].Y, i + 1);
    PaintBox1->VerticesChanged();
    // The sliders show the preset's distance; their handlers set what the preset set already.
    TrackBarFrom->SetPosition(preset.DistancePosition);
    TrackBarTo->SetPosition(preset.DistancePosition);
}

void TForm1::UndoLastVertexClick()
{
    const std::int32_t before = explorer_.Model().VertexCount;
    if (!explorer_.Undo())
        return;
    PaintBox1->VerticesChanged();
    marks_.Undone(PaintBox1->Canvas(), before);
}
