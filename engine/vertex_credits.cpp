#include "vertex_credits.h"

#include <algorithm>

VertexCredits::VertexCredits(const VertexCredits& other)
{
    *this = other;
}

VertexCredits& VertexCredits::operator=(const VertexCredits& other)
{
    if (this == &other)
        return *this;
    vertices_ = other.vertices_;
    low_ = other.low_;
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
    vertices = std::min(vertices, VertexSlots);
    if (vertices <= vertices_)
        return;
    low_.resize(static_cast<std::size_t>(vertices) * LayerBytes);
    high_.resize(static_cast<std::size_t>(vertices) * BlocksPerLayer);
    vertices_ = vertices;
}

void VertexCredits::Carry(std::int32_t packed)
{
    std::unique_ptr<std::uint32_t[]>& block = high_[static_cast<std::size_t>(packed >> BlockBits)];
    if (!block) {
        block = std::make_unique<std::uint32_t[]>(BlockCells);
        ++blocks_;
    }
    ++block[packed & (BlockCells - 1)];
}

void VertexCredits::AddTotals(std::uint32_t* totals) const
{
    for (std::int32_t v = 0; v < vertices_; ++v) {
        for (std::int32_t first = 0; first < CellCount; first += BlockCells) {
            const std::int32_t packed = Packed(v, first);
            const std::uint8_t* low = low_.data() + packed;
            const std::int32_t cells = std::min(BlockCells, CellCount - first);
            if (const std::uint32_t* high = high_[static_cast<std::size_t>(packed >> BlockBits)].get()) {
                for (std::int32_t i = 0; i < cells; ++i)
                    totals[first + i] += high[i] << 8 | low[i];
            } else {
                for (std::int32_t i = 0; i < cells; ++i)
                    totals[first + i] += low[i];
            }
        }
    }
}

void VertexCredits::Clear()
{
    *this = VertexCredits();
}

std::size_t VertexCredits::MemoryBytes() const
{
    return low_.size() + high_.size() * sizeof(high_[0]) + blocks_ * BlockCells * sizeof(std::uint32_t);
}

bool VertexCredits::operator==(const VertexCredits& other) const
{
    // The store with fewer layers has zeros beyond them.
    const VertexCredits& more = vertices_ >= other.vertices_ ? *this : other;
    const VertexCredits& fewer = vertices_ >= other.vertices_ ? other : *this;
    const std::size_t common = fewer.low_.size();
    if (!std::equal(fewer.low_.begin(), fewer.low_.end(), more.low_.begin()) ||
        std::any_of(more.low_.begin() + static_cast<std::ptrdiff_t>(common), more.low_.end(),
                    [](std::uint8_t low) { return low != 0; }))
        return false;
    auto sameBlock = [](const std::uint32_t* a, const std::uint32_t* b) {
        if (!a && !b)
            return true;
        for (std::int32_t i = 0; i < BlockCells; ++i) {
            if ((a ? a[i] : 0) != (b ? b[i] : 0))
                return false;
        }
        return true;
    };
    for (std::size_t b = 0; b < more.high_.size(); ++b) {
        if (!sameBlock(more.high_[b].get(), b < fewer.high_.size() ? fewer.high_[b].get() : nullptr))
            return false;
    }
    return true;
}
