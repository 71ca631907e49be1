#include "poster_grid.h"

#include <algorithm>

PosterGrid::PosterGrid(std::int32_t factor)
    : factor_(factor), side_(PictureSize * factor), cells_(std::size_t(side_) * std::size_t(side_), 0)
{}

double PosterGrid::MaxHits() const
{
    std::int32_t most = 1;
    for (std::int32_t count : cells_)
        most = std::max(most, count);
    return double(most);
}

void PosterGrid::KeepColorSums(const PosterVertexColors& colors)
{
    colors_ = colors;
    sums_.assign(cells_.size(), PosterColorSum{});
}
