// The credits store keeps each credit exactly, low byte and high part alike, for every vertex it
// has a layer for; Reset (Clear) leaves nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chaos_model.h"
#include "vertex_credits.h"

namespace {

struct Credited {
    std::int32_t Vertex;
    std::int32_t Cell;
    std::uint32_t Times;
};

TEST(VertexCredits, CountsEveryCreditAcrossTheLowBytesCarries)
{
    // Counts just below, at and beyond each carry of the low byte, in the first and last cells of
    // blocks and layers, and a cell credited to several vertices.
    const std::vector<Credited> cases = {
        {0, 0, 1},
        {0, 1, 255},
        {0, 2, 256},
        {0, 3, 257},
        {0, VertexCredits::BlockCells - 1, 511},
        {0, VertexCredits::BlockCells, 512},
        {1, CellCount - 1, 65536 + 3},
        {2, CellCount - 1, 70000},
        {2, 0, 2},
        {VertexSlots - 1, 12345, 100000},
        {VertexSlots - 1, CellCount - 1, 256 * 256 * 3 + 1},
    };
    VertexCredits credits;
    credits.Reserve(VertexSlots);
    for (const Credited& c : cases) {
        for (std::uint32_t i = 0; i < c.Times; ++i)
            credits.Add(c.Vertex, c.Cell);
    }
    for (const Credited& c : cases) {
        SCOPED_TRACE(testing::Message() << "vertex " << c.Vertex << ", cell " << c.Cell);
        EXPECT_EQ(credits.Credit(c.Vertex, c.Cell), c.Times);
    }
    // Nothing leaks to the neighbours of a cell, nor to another vertex of the same cell.
    EXPECT_EQ(credits.Credit(0, 4), 0u);
    EXPECT_EQ(credits.Credit(1, 0), 0u);
    EXPECT_EQ(credits.Credit(0, CellCount - 1), 0u);
    EXPECT_EQ(credits.Credit(VertexSlots - 2, 12345), 0u);
    EXPECT_EQ(credits.Credit(VertexSlots - 1, CellCount - 2), 0u);
    // A stretch at a time, across blocks, gives the same; so does the sum over vertices.
    std::vector<std::uint32_t> stretch(2 * VertexCredits::BlockCells + 7);
    std::vector<std::uint32_t> totals(CellCount, 1);
    credits.AddTotals(totals.data());
    for (std::int32_t v : {0, 1, 2, VertexSlots - 1}) {
        for (std::int32_t first : {0, CellCount - std::int32_t(stretch.size())}) {
            credits.Credits(v, first, std::int32_t(stretch.size()), stretch.data());
            for (std::size_t i = 0; i < stretch.size(); ++i)
                ASSERT_EQ(stretch[i], credits.Credit(v, first + std::int32_t(i))) << v << " " << first << " " << i;
        }
    }
    EXPECT_EQ(totals[0], 1u + 1 + 2);
    EXPECT_EQ(totals[CellCount - 1], 1u + 65536 + 3 + 70000 + 256 * 256 * 3 + 1);
    EXPECT_EQ(totals[4], 1u);
    // A vertex without a layer, or none at all, holds nothing.
    EXPECT_EQ(credits.Credit(VertexSlots, 0), 0u);
    EXPECT_EQ(credits.Credit(-1, 0), 0u);
}

TEST(VertexCredits, GrowsAsVerticesComeIntoUseAndClearsOnReset)
{
    VertexCredits credits;
    EXPECT_EQ(credits.Vertices(), 0);
    const std::size_t empty = credits.MemoryBytes();
    credits.Reserve(3);
    EXPECT_EQ(credits.Vertices(), 3);
    for (int i = 0; i < 300; ++i)
        credits.Add(2, 777);
    const std::size_t three = credits.MemoryBytes();
    EXPECT_GT(three, empty);
    // Three byte layers and one block of high parts: well under the 3 MB of 32-bit counts.
    EXPECT_LT(three, std::size_t{1} << 20);

    // More vertices keep what is there; fewer change nothing.
    credits.Reserve(16);
    EXPECT_EQ(credits.Vertices(), 16);
    EXPECT_EQ(credits.Credit(2, 777), 300u);
    credits.Reserve(4);
    EXPECT_EQ(credits.Vertices(), 16);
    credits.Reserve(VertexSlots + 5);
    EXPECT_EQ(credits.Vertices(), VertexSlots);

    // A copy is equal, and stays so however many layers of zeros either holds.
    VertexCredits copy = credits;
    EXPECT_TRUE(copy == credits);
    VertexCredits fewer;
    fewer.Reserve(3);
    for (int i = 0; i < 300; ++i)
        fewer.Add(2, 777);
    EXPECT_TRUE(fewer == credits);
    fewer.Add(2, 777);
    EXPECT_FALSE(fewer == credits);

    credits.Clear();
    EXPECT_EQ(credits.Vertices(), 0);
    EXPECT_EQ(credits.Credit(2, 777), 0u);
    EXPECT_EQ(credits.MemoryBytes(), empty);
    EXPECT_EQ(copy.Credit(2, 777), 300u);  // the copy is its own
}

TEST(VertexCredits, ZeroForgetsEveryCreditButKeepsTheLayers)
{
    VertexCredits credits;
    credits.Reserve(3);
    for (int i = 0; i < 300; ++i)
        credits.Add(2, 777);
    credits.Add(0, 5);
    const std::size_t layersOnly = [] {
        VertexCredits fresh;
        fresh.Reserve(3);
        return fresh.MemoryBytes();
    }();

    credits.Zero();
    EXPECT_EQ(credits.Vertices(), 3);
    EXPECT_TRUE(credits == VertexCredits());
    EXPECT_EQ(credits.MemoryBytes(), layersOnly) << "the block of high parts goes";
    // Counting starts again from nothing, in the low byte and across its carry alike.
    credits.Add(2, 777);
    EXPECT_EQ(credits.Credit(2, 777), 1u);
    for (int i = 0; i < 299; ++i)
        credits.Add(2, 777);
    EXPECT_EQ(credits.Credit(2, 777), 300u);
    EXPECT_EQ(credits.Credit(0, 5), 0u);
}

// A credit set outright, as a saved exploration restores it, is the credit that as many Adds give,
// and carries on counting from there; setting a lower one takes the high part back too.
TEST(VertexCredits, ACreditSetOutrightEqualsTheAddsItStandsFor)
{
    VertexCredits set, added;
    set.Reserve(2);
    added.Reserve(2);
    for (const Credited& c : {Credited{0, 5, 255}, {1, 6, 256}, {1, VertexCredits::BlockCells, 70000}}) {
        SCOPED_TRACE(testing::Message() << "vertex " << c.Vertex << ", cell " << c.Cell);
        set.Set(c.Vertex, c.Cell, c.Times);
        for (std::uint32_t i = 0; i < c.Times; ++i)
            added.Add(c.Vertex, c.Cell);
        EXPECT_TRUE(set == added);
        set.Add(c.Vertex, c.Cell);
        added.Add(c.Vertex, c.Cell);
        EXPECT_EQ(set.Credit(c.Vertex, c.Cell), c.Times + 1);
    }
    set.Set(1, 0, 0xFEDCBA98u);
    EXPECT_EQ(set.Credit(1, 0), 0xFEDCBA98u);
    set.Set(1, 0, 3);
    EXPECT_EQ(set.Credit(1, 0), 3u);
    set.Set(1, 0, 0);
    EXPECT_TRUE(set == added);
}

}  // namespace
