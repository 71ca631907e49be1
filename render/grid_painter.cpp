#include "grid_painter.h"

#include "color_schemes.h"
#include "picture_transpose.h"

// The picture is defined pixel by pixel (x outer, y inner, one colour rule per scheme). The painter
// keeps that definition but does the work once per paint where it can: the scheme is chosen once,
// here, from the table in color_schemes.h; the colour of each count that occurs is worked out
// once, by the very same rule, and looked up for every other cell holding it (count_schemes.cpp); the neighbour schemes settle nearly every
// pixel with integer comparisons, and a helper thread may paint part of them
// (neighbour_schemes.cpp, paint_helper.h); and the x-major grid is turned into the row-major image
// in small tiles that stay in the cache (picture_transpose.h). Every shortcut yields the colour the
// per-pixel rule yields; the tests compare the result with a plain per-pixel painter.

void PaintGrid(const TChaosModel& model, const std::string& scheme, PixelSink& sink)
{
    if (const ColorSchemeEntry* entry = FindColorScheme(scheme))
        entry->Paint(model, sink);
    DrawFrame(sink);
}

void DrawFrame(PixelSink& sink)
{
    using paint_detail::Last;
    sink.MoveTo(0, 0);
    sink.LineTo(0, Last);
    sink.LineTo(Last, Last);
    sink.LineTo(Last, 0);
    sink.LineTo(0, 0);
}
