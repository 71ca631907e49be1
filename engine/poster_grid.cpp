/*
 * Holds a poster's counts on zeroed pages, with optional per-cell colour sums.
 */
#include "poster_grid.h"

#include <algorithm>

PosterGrid::PosterGrid(std::int32_t factor)
    : factor_(factor),
      side_(PictureSize * factor),
      pages_(std::make_unique<ZeroedPages>(PosterGridBytes(factor))),
      cells_(static_cast<std::int32_t*>(pages_->Data()))
{}

double PosterGrid::MaxHits() const
{
    // Starting at 1 keeps the result at 1 or above, even for an empty poster.
    std::int32_t most = 1;
    for (std::int32_t count : Cells())
        most = std::max(most, count);
    return double(most);
}

void PosterGrid::KeepColorSums(const PosterVertexColors& colors)
{
    colors_ = colors;
    sums_.assign(Cells().size(), PosterColorSum{});
}
