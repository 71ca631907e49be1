// The credits of every hit to its vertex, and the By Vertex pictures painted from them, come out the
// same on every processor: values computed once and written down here, checked bit for bit wherever
// the program builds (x86-64 natively, 64-bit ARM by scripts/test-arm64 under emulation). The runs
// are the golden values' own full-range triangle and a restricted rule; their own process, so that
// they run beside golden_values.

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <memory>
#include <sstream>
#include <string>

#include "chaos_model.h"
#include "image_sink.h"
#include "random.h"
#include "sweep.h"
#include "vertex_credits.h"
#include "vertex_palette.h"
#include "vertex_presets.h"
#include "vertex_schemes.h"

namespace {

// FNV-1a over 64 bits, fed little-endian bytes: the same digest on every processor.
class Fnv1a64 {
public:
    void AddLittleEndian32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            hash_ = (hash_ ^ static_cast<std::uint8_t>(value >> shift)) * 0x100000001B3u;
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

std::string Hex(std::uint64_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

class QuietListener final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
};

struct CreditedRun {
    std::unique_ptr<TChaosModel> Model = std::make_unique<TChaosModel>();
    VertexCredits Credits;
};

// Vertex by vertex, cell by cell (x-major), each credit as 32-bit little-endian.
std::uint64_t CreditsHash(const VertexCredits& credits, std::int32_t vertices)
{
    Fnv1a64 hash;
    for (std::int32_t v = 0; v < vertices; ++v)
        for (std::int32_t cell = 0; cell < CellCount; ++cell)
            hash.AddLittleEndian32(credits.Credit(v, cell));
    return hash.Value();
}

std::uint64_t GridHash(const TChaosModel& model)
{
    Fnv1a64 hash;
    for (std::int32_t cell : model.HitGrid)
        hash.AddLittleEndian32(static_cast<std::uint32_t>(cell));
    return hash.Value();
}

std::uint64_t PictureHash(const CreditedRun& run, const char* scheme)
{
    auto image = std::make_unique<ImageSink>();
    PaintVertexScheme(*run.Model, run.Credits, DefaultVertexPalette(), scheme, *image);
    Fnv1a64 hash;
    for (TColor pixel : image->Image())
        hash.AddLittleEndian32(pixel);
    return hash.Value();
}

TEST(GoldenCredits, FullRangeTriangle)
{
    CreditedRun run;
    PlaceVertex(*run.Model, 0, 0);
    PlaceVertex(*run.Model, 499, 0);
    PlaceVertex(*run.Model, 250, 499);
    run.Model->DistanceFrom = 1 / 100.0;
    run.Model->DistanceTo = 200 / 100.0;
    run.Model->DistanceStep = 1 / 1000.0;
    run.Model->ColorMultiplier = 7;
    std::uint64_t state = RandomStateAtLoad;
    QuietListener listener;
    RunChaosGame(*run.Model, state, listener, DefaultSweepThreads(), run.Credits);

    // The grid and MaxHits are the golden values' own: crediting changes nothing of them.
    EXPECT_EQ(GridHash(*run.Model), 0xCE4680D4F6EE181Cu);
    EXPECT_EQ(run.Model->MaxHits, 1385998.0);
    EXPECT_EQ(run.Credits.Vertices(), 3);
    const std::uint64_t credits = CreditsHash(run.Credits, 3);
    EXPECT_EQ(credits, 0x26A061EF6459FEE9u) << "the credits of vertices 0 to 2: " << Hex(credits);
    const std::uint64_t byVertex = PictureHash(run, "By Vertex");
    EXPECT_EQ(byVertex, 0x1C6AD464243D1024u) << "By Vertex, default palette: " << Hex(byVertex);
    const std::uint64_t linear = PictureHash(run, "By Vertex, Linear");
    EXPECT_EQ(linear, 0x6AB67B073485DB8Bu) << "By Vertex, Linear, multiplier 7: " << Hex(linear);
}

// The restricted game draws its choices before the walk: a pentagon, never a neighbour of the last
// vertex, from 0.30 to 0.70.
TEST(GoldenCredits, PentagonNotANeighbourOfTheLast)
{
    CreditedRun run;
    for (const PresetVertex& v : FindVertexPreset("pentagon")->Vertices)
        PlaceVertex(*run.Model, v.X, v.Y);
    run.Model->Rule = VertexRule::NotNeighbour;
    run.Model->DistanceFrom = 30 / 100.0;
    run.Model->DistanceTo = 70 / 100.0;
    run.Model->DistanceStep = 10 / 1000.0;
    std::uint64_t state = RandomStateAtLoad;
    QuietListener listener;
    RunChaosGame(*run.Model, state, listener, DefaultSweepThreads(), run.Credits);

    const std::uint64_t grid = GridHash(*run.Model);
    EXPECT_EQ(grid, 0xE2418DCA96B918C3u) << Hex(grid);
    const std::uint64_t credits = CreditsHash(run.Credits, 5);
    EXPECT_EQ(credits, 0x1D5147C5D4D7225Cu) << "the credits of vertices 0 to 4: " << Hex(credits);
}

}  // namespace
