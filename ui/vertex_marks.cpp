#include "vertex_marks.h"

void VertexMarks::Placed(ImageSink& picture, std::int32_t x, std::int32_t y, std::int32_t count)
{
    // Kept in step with the vertices by Reset and by opening an exploration; a record out of step
    // forgets them all rather than undo the wrong mark.
    if (marks_.size() + 1 == static_cast<std::size_t>(count))
        marks_.push_back({x, y, picture.Pixel(x, y), picture.WholeRepaints()});
    else
        marks_.clear();
    picture.SetPixel(x, y, ColorBlack);
}

void VertexMarks::Undone(ImageSink& picture, std::int32_t count)
{
    if (marks_.size() != static_cast<std::size_t>(count)) {
        marks_.clear();
        return;
    }
    const Mark mark = marks_.back();
    marks_.pop_back();
    if (mark.Repaint == picture.WholeRepaints() && picture.Pixel(mark.X, mark.Y) == ColorBlack)
        picture.SetPixel(mark.X, mark.Y, mark.Covered);
}

void VertexMarks::Shown(const ImageSink& picture, const std::vector<std::pair<std::int32_t, std::int32_t>>& vertices,
                        bool painted)
{
    marks_.clear();
    for (const auto& [x, y] : vertices)
        marks_.push_back({x, y, picture.Pixel(x, y), painted ? ~std::uint64_t{0} : picture.WholeRepaints()});
}
