/*
 * Picks the painter by scheme name: a vertex scheme goes to the vertex painter, and every other
 * name goes to the grid painter.
 */
#include "picture_painter.h"

#include "grid_painter.h"

void PaintPicture(const TChaosModel& model, const VertexCredits& credits, const VertexPalette& palette,
                  const std::string& scheme, PixelSink& sink)
{
    if (IsVertexScheme(scheme))
        PaintVertexScheme(model, credits, palette, scheme, sink);
    else
        PaintGrid(model, scheme, sink);
}
