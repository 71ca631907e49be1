/*
 * Counts a sweep's poster hits in two steps to keep increments in cache. Take rewrites each poster
 * hit in place as its picture hit and files its place within a tile into that tile's bucket. Count
 * adds one bucket into its tile's cells and empties it; Take calls it the moment a bucket fills,
 * and Finish calls it for every tile. Finish must follow the last Take so that no waiting hit is
 * lost.
 */
#include "poster_accumulation.h"

#include <algorithm>
#include <bit>

#include "sweep_rules.h"
#include "sweep_walker.h"
#include "vertex_credits.h"

namespace fast_sweep {

namespace {

std::size_t Tiles(std::int32_t side)
{
    // One more tile than whole TileRows blocks in a side, which also covers a partial last block.
    return (static_cast<std::size_t>(side) >> PosterAccumulation::TileRowBits) + 1;
}

}  // namespace

bool PosterAccumulation::Fits(std::int32_t factor)
{
    return factor <= MostFastPosterFactor;
}

std::size_t PosterAccumulation::BucketBytes(std::int32_t factor)
{
    return Tiles(PictureSize * factor) * BucketCapacity * sizeof(std::uint16_t);
}

PosterAccumulation::PosterAccumulation(PosterGrid& poster, bool credited)
    : cells_(&poster.Cell(0, 0)),
      side_(poster.Side()),
      tileCells_(static_cast<std::size_t>(side_) << TileRowBits),
      shift_(std::countr_zero(static_cast<std::uint32_t>(poster.Factor()))),
      credited_(credited),
      bucketPages_(BucketBytes(poster.Factor())),
      buckets_(static_cast<std::uint16_t*>(bucketPages_.Data()))
{
    // A place within a tile is below side << TileRowBits, so at the largest fast factor it fits a
    // 16-bit bucket entry.
    static_assert((PictureSize * MostFastPosterFactor) << TileRowBits <= 1 << 16);
    fill_.assign(Tiles(side_), 0);
    // If every hit taken landed on the fullest cell, it would still stay within the limit while
    // taken_ <= headroom_.
    headroom_ = std::int64_t{CellLimit} - static_cast<std::int64_t>(poster.MaxHits());
}

void PosterAccumulation::Take(std::int32_t* hits, std::ptrdiff_t count)
{
    const std::uint32_t side = static_cast<std::uint32_t>(side_);
    const int shift = shift_;
    std::uint16_t* buckets = buckets_;
    std::uint32_t* fill = fill_.data();
    auto take = [&]<bool Credited>(std::bool_constant<Credited>) {
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            const std::uint32_t hit = static_cast<std::uint32_t>(hits[i]);
            const std::uint32_t px = (hit >> PosterRowBits) & PosterRowMask;
            const std::uint32_t py = hit & PosterRowMask;
            // Dropping log2 K bits of each coordinate gives the picture cell: at K = 8, poster
            // (17, 9) is picture (2, 1), index 1001.
            std::uint32_t picture = (px >> shift) * PictureSize + (py >> shift);
            if constexpr (Credited)
                picture |= (hit >> PosterCellBits) << VertexCredits::CellBits;
            hits[i] = static_cast<std::int32_t>(picture);
            const std::uint32_t tile = px >> TileRowBits;
            const std::uint32_t filled = fill[tile];
            // Poster (17, 9) at K = 8 lies in tile 1 at row 1, so its place is 1 * 4000 + 9.
            buckets[tile * BucketCapacity + filled] =
                static_cast<std::uint16_t>((px & ((1u << TileRowBits) - 1)) * side + py);
            fill[tile] = filled + 1;
            // Counting a full bucket at once leaves filled below BucketCapacity for every write.
            if (filled + 1 == BucketCapacity) [[unlikely]]
                Count(tile);
        }
    };
    // The whole batch is added before any Count, so the headroom test in Count errs only towards
    // saturating.
    taken_ += count;
    if (credited_)
        take(std::true_type{});
    else
        take(std::false_type{});
}

void PosterAccumulation::Finish()
{
    for (std::size_t tile = 0; tile < fill_.size(); ++tile)
        Count(tile);
}

void PosterAccumulation::Count(std::size_t tile)
{
    const std::uint16_t* bucket = buckets_ + tile * BucketCapacity;
    const std::uint32_t filled = fill_[tile];
    fill_[tile] = 0;
    std::int32_t* cells = cells_ + tile * tileCells_;
    if (taken_ <= headroom_) {
        for (std::uint32_t i = 0; i < filled; ++i)
            ++cells[bucket[i]];
    } else {
        for (std::uint32_t i = 0; i < filled; ++i)
            sweep_rules::AddHit(cells[bucket[i]]);
    }
}

}  // namespace fast_sweep
