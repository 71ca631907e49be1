// The promise that a picture, and a row's notes, come out the same on every processor: the results
// of one run over the whole range with the triangle, computed once and written down here, checked
// bit for bit wherever the program builds (x86-64 natively, 64-bit ARM by scripts/test-arm64
// under emulation). A value that changes here changes what users see or hear.
//
// Every check reads the one run, so the whole file runs as one process.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chaos_model.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "midi_port.h"
#include "random.h"
#include "recording_port.h"
#include "scan_recorder.h"
#include "sweep.h"

namespace {

// FNV-1a over 64 bits, fed little-endian bytes: the same digest on every processor.
class Fnv1a64 {
public:
    void AddByte(std::uint8_t byte) { hash_ = (hash_ ^ byte) * 0x100000001B3u; }
    void AddLittleEndian32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            AddByte(static_cast<std::uint8_t>(value >> shift));
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

// For the failure messages, in the form the expected values are written.
std::string Hex(std::uint64_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class TFinishListener final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override { ++Passes; }
    void SweepFinished(double maxHits, std::int64_t) override { FinishedMaxHits = maxHits; }
    std::int64_t Passes = 0;
    double FinishedMaxHits = 0.0;
};

struct TRun {
    std::unique_ptr<const TChaosModel> Model;
    std::uint64_t Generator = 0;
    std::int64_t Passes = 0;
    double FinishedMaxHits = 0.0;
};

// The triangle (0,0), (499,0), (250,499) over 0.01 to 2.00 by 0.001, stored as the sliders store
// their positions, run once from the state at load on a model of its own, which every check reads
// and none writes.
const TRun& FullRangeTriangle()
{
    static const TRun run = [] {
        auto model = std::make_unique<TChaosModel>();
        std::uint64_t generator = RandomStateAtLoad;
        PlaceVertex(*model, 0, 0);
        PlaceVertex(*model, 499, 0);
        PlaceVertex(*model, 250, 499);
        model->DistanceFrom = 1 / 100.0;
        model->DistanceTo = 200 / 100.0;
        model->DistanceStep = 1 / 1000.0;
        TFinishListener listener;
        RunChaosGame(*model, generator, listener);
        return TRun{std::move(model), generator, listener.Passes, listener.FinishedMaxHits};
    }();
    return run;
}

TEST(GoldenValues, FullRangeTriangleSweep)
{
    const TRun& run = FullRangeTriangle();
    const TChaosModel& model = *run.Model;
    Fnv1a64 grid;
    for (std::int32_t cell : model.HitGrid)
        grid.AddLittleEndian32(static_cast<std::uint32_t>(cell));

    EXPECT_EQ(run.Passes, 1991);
    EXPECT_EQ(grid.Value(), 0xCE4680D4F6EE181Cu) << "the hit grid, x-major, int32 little-endian: " << Hex(grid.Value());
    EXPECT_EQ(model.MaxHits, 1385998.0);
    EXPECT_EQ(run.FinishedMaxHits, 1385998.0);
    EXPECT_EQ(model.IterationCount, 199100000);
    // The point has run far outside at multipliers near 2: every bit of it is compared.
    EXPECT_EQ(Bits(model.WalkX), Bits(-0x1.c382437906ea3p+16)) << std::hexfloat << model.WalkX;
    EXPECT_EQ(Bits(model.WalkY), Bits(0x1.aee225a0a961ap+17)) << std::hexfloat << model.WalkY;
    EXPECT_EQ(Bits(model.DistanceMultiplier), Bits(0x1.0020c49ba5d3fp+1)) << std::hexfloat << model.DistanceMultiplier;
    EXPECT_EQ(run.Generator, 0x581E4089CD2B1C9Fu) << Hex(run.Generator);
}

// One scheme of each painter, with the colour multiplier the benchmarks use (it matters to the
// count schemes only).
TEST(GoldenValues, PicturesOfTheFullRangeTriangle)
{
    auto model = std::make_unique<TChaosModel>(*FullRangeTriangle().Model);
    model->ColorMultiplier = 7;
    struct TCase {
        const char* Scheme;
        std::uint64_t Hash;  // of the 500 x 500 image, row-major, 0x00BBGGRR little-endian
    };
    const TCase cases[] = {
        {"Blue to Red", 0x8995C112FE01BE42u},             // the count times the multiplier
        {"White to Black", 0xCA5064EF25553748u},          // the distance from the maximum
        {"Faux Shadows", 0x23AA6D75D1D38DA5u},            // the comparison with a neighbour
        {"Log Blue to Red", 0xC12490D4A218611Fu},         // the logarithm of the count
        {"Log White to Black", 0x60F7462094DA93F8u},      // the logarithm of the distance from the maximum
        {"Color Neighbor Shadows", 0xF3432165C01460AAu},  // the mean of the neighbours
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Scheme);
        auto image = std::make_unique<ImageSink>();
        PaintGrid(*model, c.Scheme, *image);
        Fnv1a64 hash;
        for (TColor pixel : image->Image())
            hash.AddLittleEndian32(pixel);
        EXPECT_EQ(hash.Value(), c.Hash) << Hex(hash.Value());
    }
}

// A right click on row 250 right after start-up, recorded as the bytes that leave for the MIDI
// device: the program change of start-up, the playback's own, then the notes, whose pitch is the
// logarithm of the counts.
TEST(GoldenValues, NotesOfRow250OfTheFullRangeTriangle)
{
    const std::vector<TimedMidiMessage> recorded = RecordScanRow(*FullRangeTriangle().Model, 250, SoundSettings{});

    std::vector<std::uint8_t> bytes;
    for (const TimedMidiMessage& timed : recorded) {
        const std::uint32_t message = timed.Packed;
        const std::size_t length = ShortMessageLength(static_cast<std::uint8_t>(message));
        for (std::size_t i = 0; i < length; ++i)
            bytes.push_back(static_cast<std::uint8_t>(message >> (8 * i)));
    }
    Fnv1a64 hash;
    for (std::uint8_t byte : bytes)
        hash.AddByte(byte);
    EXPECT_EQ(recorded.size(), 535u);
    EXPECT_EQ(bytes.size(), 1603u);
    EXPECT_EQ(hash.Value(), 0xBA630903DAE035FEu) << Hex(hash.Value());
}

}  // namespace
