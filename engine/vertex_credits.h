#pragma once
// Which vertex made which hit. Every hit a sweep counts (the cell's count rose) is also credited to
// the vertex chosen in that iteration; a hit on a saturated cell is not. The credits of a cell add
// up to at most its count (less where hits came before any credits were kept, as in an exploration
// opened from an older file). Kept apart from TChaosModel, whose layout stays as it is: the sweep
// fills it when given one, and "Reset" clears it (Clear, called alongside ResetChaosGame).
//
// Exact, and small enough for a hundred vertices: a credit's low 8 bits live in a byte layer per
// vertex, the rest (credit >> 8) in blocks of 512 cells made only where some credit of the block has
// passed 255. Layers are made as vertices come into use: a sweep over n vertices makes layers 0 to
// n - 1. A layer is 256 KiB (2^18 bytes, the cell index padded to a power of two so that the layer
// offset and the cell index pack into one number), a block of high parts 2 KiB. Layers alone:
// 3 vertices 0.75 MiB, 16 vertices 4 MiB, 100 vertices 25 MiB, against 2.9, 15 and 95 MiB for
// 32-bit counts. With the blocks, after the whole slider range (chaos_bench): the triangle
// 2.35 MiB, 16 vertices spread over the picture 10.6 MiB, 100 vertices 31.8 MiB. Blocks are many
// where few vertices share many hits, few where many vertices share them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "chaos_model.h"

class VertexCredits {
public:
    // A credit's place as one number: the vertex above the cell's bits. The fast sweep packs its
    // hits this way, so that the low byte's index is the packed number itself.
    static constexpr int CellBits = 18;
    static constexpr std::int32_t CellMask = (1 << CellBits) - 1;
    static constexpr int BlockBits = 9;
    static constexpr std::int32_t BlockCells = 1 << BlockBits;
    static_assert(CellCount <= (1 << CellBits));
    static_assert(CellBits >= BlockBits);

    static constexpr std::int32_t Packed(std::int32_t vertex, std::int32_t cell) { return vertex << CellBits | cell; }

    VertexCredits() = default;
    VertexCredits(const VertexCredits& other);
    VertexCredits& operator=(const VertexCredits& other);
    VertexCredits(VertexCredits&&) noexcept = default;
    VertexCredits& operator=(VertexCredits&&) noexcept = default;

    // The vertices that have a layer: 0 to Vertices() - 1.
    std::int32_t Vertices() const { return vertices_; }

    // Makes layers for vertices 0 to vertices - 1 (at most VertexSlots); existing credits stay.
    void Reserve(std::int32_t vertices);

    // Hits of cell `cell` (x-major, as HitGrid) credited to `vertex`; 0 for a vertex without a layer.
    std::uint32_t Credit(std::int32_t vertex, std::int32_t cell) const
    {
        if (vertex < 0 || vertex >= vertices_)
            return 0;
        const std::int32_t packed = Packed(vertex, cell);
        const std::uint32_t* block = high_[static_cast<std::size_t>(packed >> BlockBits)].get();
        const std::uint32_t high = block ? block[packed & (BlockCells - 1)] : 0;
        return high << 8 | low_[static_cast<std::size_t>(packed)];
    }

    // One more credit of `cell` to `vertex`, which must have a layer.
    void Add(std::int32_t vertex, std::int32_t cell) { AddPacked(Packed(vertex, cell)); }
    void AddPacked(std::int32_t packed)
    {
        if (++low_[static_cast<std::size_t>(packed)] == 0)
            Carry(packed);
    }

    // Makes `vertex`'s credit of `cell` exactly `credit`; `vertex` must have a layer. For a reader
    // that restores saved credits, which Add would take a credit at a time.
    void Set(std::int32_t vertex, std::int32_t cell, std::uint32_t credit);

    // The credits of `vertex` in cells first to first + count - 1, into out[0] to out[count - 1]:
    // what Credit gives, a block at a time.
    void Credits(std::int32_t vertex, std::int32_t first, std::int32_t count, std::uint32_t* out) const;

    // Adds each cell's credits, over all vertices, to totals[cell] (CellCount of them), modulo 2^32.
    void AddTotals(std::uint32_t* totals) const;

    // "Reset": no credit and no layer left.
    void Clear();
    // Every credit 0, the layers kept, so that another sweep of as many vertices allocates nothing.
    void Zero();

    // The bytes the credits hold: layers, blocks and the blocks' table.
    std::size_t MemoryBytes() const;

    // The byte layers, vertex v's at v << CellBits, for the sweep's hot loop.
    std::uint8_t* LowBytes() { return low_.data(); }
    // Where a low byte has wrapped to 0: one more in the high part.
    [[gnu::cold]] void Carry(std::int32_t packed);

    // Equal credits, whatever layers hold nothing but zeros.
    bool operator==(const VertexCredits& other) const;

private:
    static constexpr std::size_t LayerBytes = std::size_t{1} << CellBits;
    static constexpr std::size_t BlocksPerLayer = LayerBytes >> BlockBits;

    std::int32_t vertices_ = 0;
    std::vector<std::uint8_t> low_;
    std::vector<std::unique_ptr<std::uint32_t[]>> high_;  // null where no credit has passed 255
    std::size_t blocks_ = 0;
};
