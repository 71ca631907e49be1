/*
 * Stores per-vertex hit credits exactly. Each (vertex, cell) has a byte in low_ indexed by its
 * packed number, and the bits above 8 sit in 512-cell blocks in high_, made only when a byte wraps
 * or Set needs them. A credit is read as block value << 8 | byte. Copying duplicates every block,
 * and blocks_ counts the live blocks for MemoryBytes and Zero.
 */
#include "vertex_credits.h"

#include <algorithm>

// Delegates to assignment, which copies the blocks rather than sharing them.
VertexCredits::VertexCredits(const VertexCredits& other)
{
    *this = other;
}

VertexCredits& VertexCredits::operator=(const VertexCredits& other)
{
    // Without this guard, high_.clear() would free the blocks about to be read.
    if (this == &other)
        return *this;
    vertices_ = other.vertices_;
    low_ = other.low_;
    // Clearing first makes every entry null, so only the other store's existing blocks are
    // allocated.
    high_.clear();
    high_.resize(other.high_.size());
    for (std::size_t b = 0; b < high_.size(); ++b) {
        if (const std::uint32_t* block = other.high_[b].get()) {
            high_[b] = std::make_unique<std::uint32_t[]>(BlockCells);
            std::copy(block, block + BlockCells, high_[b].get());
        }
    }
    blocks_ = other.blocks_;
    return *this;
}

void VertexCredits::Reserve(std::int32_t vertices)
{
    // Clamped to VertexSlots; layers never shrink. resize zero-fills the new bytes and leaves the
    // new block entries null.
    vertices = std::min(vertices, VertexSlots);
    if (vertices <= vertices_)
        return;
    // For example, 3 vertices give 3 * 2^18 bytes and 3 * 512 block entries.
    low_.resize(static_cast<std::size_t>(vertices) * LayerBytes);
    high_.resize(static_cast<std::size_t>(vertices) * BlocksPerLayer);
    vertices_ = vertices;
}

void VertexCredits::Carry(std::int32_t packed)
{
    // Shifting the packed number by 9 indexes blocks across all layers. For example, vertex 2,
    // cell 1000 packs to 525288, which is block 1025, slot 488.
    std::unique_ptr<std::uint32_t[]>& block = high_[static_cast<std::size_t>(packed >> BlockBits)];
    if (!block) {
        block = std::make_unique<std::uint32_t[]>(BlockCells);
        ++blocks_;
    }
    // The byte wrapped from 255 to 0, so the credit rises by 256.
    ++block[packed & (BlockCells - 1)];
}

void VertexCredits::Set(std::int32_t vertex, std::int32_t cell, std::uint32_t credit)
{
    const std::int32_t packed = Packed(vertex, cell);
    low_[static_cast<std::size_t>(packed)] = static_cast<std::uint8_t>(credit);
    std::unique_ptr<std::uint32_t[]>& block = high_[static_cast<std::size_t>(packed >> BlockBits)];
    // A high part of 0 needs no block. An existing block is still overwritten so that no old high
    // part remains.
    if (!block && credit >> 8 == 0)
        return;
    if (!block) {
        block = std::make_unique<std::uint32_t[]>(BlockCells);
        ++blocks_;
    }
    block[packed & (BlockCells - 1)] = credit >> 8;
}

namespace {

// Calls add(cell, credit) for the credits of cells first to first + count - 1 of one vertex, whose
// layer starts at `low` and whose blocks of high parts at `high`: a block at a time, the high part
// looked up once per block.
template <class Add>
void ForCredits(const std::uint8_t* low, const std::unique_ptr<std::uint32_t[]>* high, std::int32_t first,
                std::int32_t count, Add&& add)
{
    constexpr std::int32_t blockCells = VertexCredits::BlockCells;
    // Cells are handled in runs ending at block boundaries. For example, first 500 and count 30
    // give runs 500 to 511 and 512 to 529.
    for (std::int32_t cell = first; cell < first + count;) {
        const std::int32_t end = std::min(first + count, (cell / blockCells + 1) * blockCells);
        if (const std::uint32_t* block = high[cell / blockCells].get()) {
            for (; cell < end; ++cell)
                add(cell, block[cell % blockCells] << 8 | low[cell]);
        } else {
            for (; cell < end; ++cell)
                add(cell, std::uint32_t{low[cell]});
        }
    }
}

}  // namespace

void VertexCredits::Credits(std::int32_t vertex, std::int32_t first, std::int32_t count, std::uint32_t* out) const
{
    // Matches Credit: a vertex without a layer reads as zeros.
    if (vertex < 0 || vertex >= vertices_) {
        std::fill(out, out + count, 0u);
        return;
    }
    // Vertex v's blocks start at entry v * BlocksPerLayer.
    ForCredits(low_.data() + Packed(vertex, 0), high_.data() + vertex * BlocksPerLayer, first, count,
               [out, first](std::int32_t cell, std::uint32_t credit) { out[cell - first] = credit; });
}

void VertexCredits::AddTotals(std::uint32_t* totals) const
{
    for (std::int32_t v = 0; v < vertices_; ++v) {
        // Sums wrap modulo 2^32 through unsigned addition.
        ForCredits(low_.data() + Packed(v, 0), high_.data() + v * BlocksPerLayer, 0, CellCount,
                   [totals](std::int32_t cell, std::uint32_t credit) { totals[cell] += credit; });
    }
}

void VertexCredits::Clear()
{
    *this = VertexCredits();
}

void VertexCredits::Zero()
{
    std::fill(low_.begin(), low_.end(), std::uint8_t{0});
    // The table is walked only when some block exists; its length is kept.
    if (blocks_ > 0)
        for (auto& block : high_)
            block.reset();
    blocks_ = 0;
}

std::size_t VertexCredits::MemoryBytes() const
{
    // The table is counted at the size of one pointer per entry.
    return low_.size() + high_.size() * sizeof(high_[0]) + blocks_ * BlockCells * sizeof(std::uint32_t);
}

bool VertexCredits::operator==(const VertexCredits& other) const
{
    // The store with fewer layers has zeros beyond them.
    const VertexCredits& more = vertices_ >= other.vertices_ ? *this : other;
    const VertexCredits& fewer = vertices_ >= other.vertices_ ? other : *this;
    // Beyond the common prefix, the larger store's bytes must all be zero.
    const std::size_t common = fewer.low_.size();
    if (!std::equal(fewer.low_.begin(), fewer.low_.end(), more.low_.begin()) ||
        std::any_of(more.low_.begin() + static_cast<std::ptrdiff_t>(common), more.low_.end(),
                    [](std::uint8_t low) { return low != 0; }))
        return false;
    auto sameBlock = [](const std::uint32_t* a, const std::uint32_t* b) {
        // A missing block reads as 512 zeros, so a null block equals an allocated all-zero block.
        if (!a && !b)
            return true;
        for (std::int32_t i = 0; i < BlockCells; ++i) {
            if ((a ? a[i] : 0) != (b ? b[i] : 0))
                return false;
        }
        return true;
    };
    for (std::size_t b = 0; b < more.high_.size(); ++b) {
        // Past the end of the smaller store's table, entries compare as missing blocks.
        if (!sameBlock(more.high_[b].get(), b < fewer.high_.size() ? fewer.high_[b].get() : nullptr))
            return false;
    }
    return true;
}
