// A poster comes out the same on every processor: its counts and two of its pictures for one fixed
// run, computed once and written down here, checked bit for bit natively and, by scripts/test-arm64,
// under emulation on 64-bit ARM.

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chaos_model.h"
#include "poster_grid.h"
#include "poster_painter.h"
#include "random.h"
#include "sweep.h"
#include "vertex_credits.h"

namespace {

// FNV-1a over 64 bits, fed little-endian bytes: the same digest on every processor.
class Fnv1a64 {
public:
    void AddLittleEndian32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            hash_ = (hash_ ^ std::uint8_t(value >> shift)) * 0x100000001B3u;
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

class Quiet final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
};

// What chaosgame-render --vertex 0,0 --vertex 499,0 --vertex 250,499 --from 0.45 --to 0.55
// --step 0.01 --quality 2 --poster 4 counts.
const PosterGrid& TrianglePoster()
{
    static const std::unique_ptr<PosterGrid> poster = [] {
        auto model = std::make_unique<TChaosModel>();
        std::uint64_t generator = RandomStateAtLoad;
        PlaceVertex(*model, 0, 0);
        PlaceVertex(*model, 499, 0);
        PlaceVertex(*model, 250, 499);
        model->DistanceFrom = 45 / 100.0;
        model->DistanceTo = 55 / 100.0;
        model->DistanceStep = 10 / 1000.0;
        Quiet quiet;
        VertexCredits credits;
        auto grid = std::make_unique<PosterGrid>(4);
        RunChaosGameAtQuality(*model, generator, quiet, 2, credits, grid.get());
        return grid;
    }();
    return *poster;
}

TEST(PosterGoldenValues, CountsOfTheTrianglesPoster)
{
    const PosterGrid& poster = TrianglePoster();
    Fnv1a64 hash;
    for (std::int32_t cell : poster.Cells())
        hash.AddLittleEndian32(std::uint32_t(cell));
    EXPECT_EQ(poster.MaxHits(), 34.0);
    EXPECT_EQ(hash.Value(), 0x778A26C821527750u)
        << "the poster's counts, x-major, int32 little-endian: " << Hex(hash.Value());
}

TEST(PosterGoldenValues, PicturesOfTheTrianglesPoster)
{
    const PosterGrid& poster = TrianglePoster();
    struct Case {
        const char* Scheme;
        std::int32_t Multiplier;
        std::uint64_t Hash;  // of the rows top to bottom, 0x00BBGGRR little-endian
    } const cases[] = {
        {"Log Red to Blue", 1, 0x91B2C05C7C392351u},
        {"Color Neighbor Shadows", 9, 0xBC3C30E1E2051C59u},
    };
    std::vector<std::uint32_t> row(std::size_t(poster.Side()));
    for (const Case& c : cases) {
        PosterPainter painter(poster, c.Scheme, c.Multiplier);
        Fnv1a64 hash;
        for (std::int32_t y = 0; y < poster.Side(); ++y) {
            painter.PaintRow(y, row.data());
            for (std::uint32_t color : row)
                hash.AddLittleEndian32(color);
        }
        EXPECT_EQ(hash.Value(), c.Hash) << c.Scheme << ": " << Hex(hash.Value());
    }
}

}  // namespace
