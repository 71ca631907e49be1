#pragma once
// How the fast sweep counts a poster (poster_grid.h). At K = 8 the poster takes 256 MB, so a hit
// counted where it falls would miss every cache. The walkers write poster hits (sweep_walker.h);
// Take turns each into the picture's hit in place, for the picture's accumulation as usual, and
// drops its poster cell into the bucket of its tile: TileRows rows of the poster, small enough for
// the second-level cache. A full bucket is counted into its tile at once, so that the increments
// hit the cache; Finish counts what the buckets still hold. Increments of one cell commute, also
// saturating ones, so the order of the buckets changes nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "poster_grid.h"
#include "zeroed_pages.h"

namespace fast_sweep {

class PosterAccumulation {
public:
    // Rows of the poster per tile: 16 rows of 4000 cells at K = 8, 256 KB. A bucket holds each
    // hit's place in its tile, which fits in 16 bits.
    static constexpr int TileRowBits = 4;
    static constexpr std::size_t BucketCapacity = std::size_t{1} << 16;

    // Whether the fast sweep's hits can carry a poster cell of `factor` with a vertex (see
    // PosterRowBits in sweep_walker.h); larger posters take the plain sweep.
    static bool Fits(std::int32_t factor);
    // The buckets' memory at `factor`: 128 KiB per tile, 32 MiB at K = 8.
    static std::size_t BucketBytes(std::int32_t factor);

    // `credited`: the hits carry their vertex, which stays with the picture's hit.
    PosterAccumulation(PosterGrid& poster, bool credited);

    PosterAccumulation(const PosterAccumulation&) = delete;
    PosterAccumulation& operator=(const PosterAccumulation&) = delete;

    // `count` poster hits, made into the picture's hits (VertexCredits::Packed when credited, else
    // the cell index) in place; their poster cells wait in the buckets.
    void Take(std::int32_t* hits, std::ptrdiff_t count);

    // Counts every waiting hit: the poster is then the plain sweep's.
    void Finish();

private:
    void Count(std::size_t tile);

    std::int32_t* cells_;
    std::int32_t side_;
    std::size_t tileCells_;
    int shift_;  // log2 K
    bool credited_;
    ZeroedPages bucketPages_;
    std::uint16_t* buckets_;           // tile t's from t * BucketCapacity
    std::vector<std::uint32_t> fill_;  // hits waiting in each bucket
    // Hits any cell can still take without reaching the 32-bit limit; while the hits taken stay
    // within it, increments need no saturation.
    std::int64_t headroom_ = 0;
    std::int64_t taken_ = 0;
};

}  // namespace fast_sweep
