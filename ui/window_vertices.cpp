// The window's side of the Vertices menu: presets placed as clicks would place them, and the last
// vertex taken back with its mark.

#include "Unit1.h"
#include "chaos_model.h"
#include "vertex_presets.h"

void TForm1::RememberMark(int x, int y)
{
    // One record per vertex, kept in step by Reset and by opening an exploration.
    const ImageSink& canvas = PaintBox1->Canvas();
    if (marks_.size() + 1 == static_cast<std::size_t>(ChaosModel.VertexCount))
        marks_.push_back({x, y, canvas.Pixel(x, y), canvas.WholeRepaints()});
    else
        marks_.clear();
}

void TForm1::PlacePreset(const VertexPreset& preset)
{
    ButtonResetClick(ButtonReset);
    for (const PresetVertex& vertex : preset.Vertices)
        PaintBox1MouseDown(PaintBox1, Qt::LeftButton, Qt::NoModifier, vertex.X, vertex.Y);
    TrackBarFrom->SetPosition(preset.DistancePosition);
    TrackBarTo->SetPosition(preset.DistancePosition);
}

void TForm1::UndoLastVertexClick()
{
    const bool markKnown = marks_.size() == static_cast<std::size_t>(ChaosModel.VertexCount);
    if (!UndoLastVertex())
        return;
    PaintBox1->VerticesChanged();
    if (!markKnown) {
        marks_.clear();
        return;
    }
    const Mark mark = marks_.back();
    marks_.pop_back();
    ImageSink& canvas = PaintBox1->Canvas();
    if (mark.Repaint == canvas.WholeRepaints() && canvas.Pixel(mark.X, mark.Y) == ColorBlack)
        canvas.SetPixel(mark.X, mark.Y, mark.Covered);
}
