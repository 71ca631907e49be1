// The picture heard as bands of rows played together, each on its own channel: the sums, the
// live playback and the format-1 file.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi_file.h"
#include "picture_bands.h"
#include "picture_midi.h"
#include "random.h"
#include "row_player.h"
#include "scan_recorder.h"
#include "sound_test_support.h"

namespace sound_test {
namespace {

// The message moved to `channel`.
std::uint32_t On(std::uint8_t channel, std::uint32_t message)
{
    return message | channel;
}
// Moves every message in order, so a sequence built for channel 0 can be compared against what a
// band sent on its own channel.
Messages On(std::uint8_t channel, const Messages& messages)
{
    Messages moved;
    for (const std::uint32_t message : messages)
        moved.push_back(On(channel, message));
    return moved;
}

// A grid of random counts in random places, as many columns empty as not.
void FillRandomly(TChaosModel& model, std::uint64_t seed)
{
    // A seeded linear congruential generator, so each seed gives the same picture on every run and
    // platform.
    std::uint64_t state = seed;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the top 31 bits, because the low bits of such a generator cycle with short
        // periods.
        return std::uint32_t(state >> 33);
    };
    for (int i = 0; i < 3000; ++i) {
        // Multiplying by 2 puts counts only in even columns (0 to 498), so every odd column stays
        // empty; the row can be any of the 500.
        const std::int32_t x = std::int32_t(next() % 250) * 2, y = std::int32_t(next() % PictureSize);
        // The same cell can be drawn more than once, so counts add up. Even if all 3000 draws
        // landed in one column, the total would be at most 3000 × 4999 = 14,997,000, so any band
        // sum still fits in an int32.
        model.Cell(x, y) += std::int32_t(next() % 5000);
    }
    // MaxHits becomes the largest single cell, and at least 1, which is what a row is measured
    // against.
    model.MaxHits = 1;
    for (const std::int32_t hits : model.HitGrid)
        model.MaxHits = std::max(model.MaxHits, double(hits));
}

TEST(PictureBands, RowsFallIntoBandsTopFirstAndBandsOnChannelsAroundThePercussion)
{
    struct Case {
        std::int32_t Bands;
        std::vector<std::int32_t> FirstRows;  // the first row of each band
    };
    const Case cases[] = {
        {1, {0}},
        {2, {0, 250}},
        {3, {0, 167, 334}},
        {8, {0, 63, 125, 188, 250, 313, 375, 438}},
        {15, {0, 34, 67, 100, 134, 167, 200, 234, 267, 300, 334, 367, 400, 434, 467}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bands);
        std::vector<std::int32_t> firstRows;
        for (std::int32_t y = 0; y < PictureSize; ++y) {
            // A band's first row is the first y whose band equals the number of bands found so
            // far. This assumes bands run top first and never skip an index. The expected rows
            // follow ceil(500 × band / bands): for 3 bands, 500/3 = 166.7 gives 167 and 1000/3 =
            // 333.3 gives 334.
            if (BandOfRow(y, c.Bands) == std::int32_t(firstRows.size()))
                firstRows.push_back(y);
        }
        EXPECT_EQ(firstRows, c.FirstRows);
        EXPECT_EQ(BandOfRow(499, c.Bands), c.Bands - 1);
        // Each row's count goes to its band's sum.
        auto model = std::make_unique<TChaosModel>();
        for (std::int32_t y = 0; y < PictureSize; ++y)
            model->Cell(3, y) = 1 << (y % 30);
        std::vector<std::int64_t> expected(std::size_t(c.Bands), 0);
        for (std::int32_t y = 0; y < PictureSize; ++y)
            expected[std::size_t(BandOfRow(y, c.Bands))] += 1 << (y % 30);
        EXPECT_EQ(ColumnBandSums(*model, 3, c.Bands), expected);
    }
    std::vector<int> channels;
    for (std::int32_t band = 0; band < MaxBands; ++band)
        channels.push_back(BandChannel(band));
    // Bands use channels 0 to 15 but skip 9, the General MIDI percussion channel, which leaves 15
    // channels for 15 bands.
    EXPECT_EQ(channels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}));
}

TEST(PictureBands, OneBandIsTheWholeColumnAndTheBandsAddUpToIt)
{
    auto model = std::make_unique<TChaosModel>();
    FillRandomly(*model, 7);
    // A column of the largest counts: its sum needs 41 bits.
    for (std::int32_t y = 0; y < PictureSize; ++y)
        model->Cell(499, y) = INT32_MAX;
    std::int64_t largestColumn = 0;
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        std::int64_t column = 0;
        for (std::int32_t y = 0; y < PictureSize; ++y)
            column += model->Cell(x, y);
        largestColumn = std::max(largestColumn, column);
        // With one band, the single sum is the whole column.
        EXPECT_EQ(ColumnBandSums(*model, x, 1), std::vector<std::int64_t>{column}) << x;
        // Bands split the column without gaps or overlaps, so their sums always add back to it.
        for (const std::int32_t bands : {2, 8, 15}) {
            std::int64_t total = 0;
            for (const std::int64_t sum : ColumnBandSums(*model, x, bands))
                total += sum;
            EXPECT_EQ(total, column) << x << ", " << bands << " bands";
        }
    }
    // Column 499 must be the largest, because the random counts are far below INT32_MAX.
    EXPECT_EQ(largestColumn, 500ll * INT32_MAX);
    EXPECT_EQ(LargestBandSum(*model, 1), largestColumn);
    // With 2 bands, each band of column 499 holds 250 of its rows.
    EXPECT_EQ(LargestBandSum(*model, 2), 250ll * INT32_MAX);
    // Columns outside 0 to 499 give zero sums with the requested number of bands, rather than
    // failing.
    EXPECT_EQ(ColumnBandSums(*model, -1, 3), std::vector<std::int64_t>(3, 0));
    EXPECT_EQ(ColumnBandSums(*model, 500, 3), std::vector<std::int64_t>(3, 0));
}

// A fixture that listens to the player. It counts row cursors, records the column of each bands
// cursor, and records each reported end together with how many messages had been sent when it was
// reported.
class BandsPlaybackTest : public SoundTest, public RowPlayerListener {
protected:
    void CursorDrawn(std::int32_t, std::int32_t) override { ++rowCursors_; }
    void BandsCursorDrawn(std::int32_t x, std::int32_t bands) override
    {
        EXPECT_EQ(bands, bands_);
        columns_.push_back(x);
    }
    void RowEnded(std::int32_t clickedRow) override
    {
        ended_.push_back(clickedRow);
        // Taking the message count at the moment of the end lets a test check where the end falls
        // among the sent messages.
        endedAfter_ = Sent().size();
    }
    // Runs a bands playback to its end without real time passing: the clock jumps straight to each
    // time `Advance` returns, until it returns nothing.
    void PlayBands(std::int32_t bands)
    {
        bands_ = bands;
        ASSERT_TRUE(player_.StartBands(bands, clock_));
        while (const std::optional<RowPlayer::TimeMs> due = player_.Advance(clock_))
            clock_ = *due;
    }

    RowPlayer player_{voice, settings, model(), *this};
    RowPlayer::TimeMs clock_ = 0;
    std::int32_t bands_ = 0, rowCursors_ = 0;
    std::vector<std::int32_t> columns_, ended_;
    std::size_t endedAfter_ = 0;
};

// Band 0 of 2 (rows 0 to 249) sums to 42, -, 100 at columns 10, 20, 30; band 1 to -, 1000, 100.
// Against the largest sum, 1000: 42 -> 60, 100 -> 66, 1000 -> 82.
TEST_F(BandsPlaybackTest, EveryBandTakesTheNoteStepForItsSumOnItsChannelWithOneCursor)
{
    model().Cell(10, 5) = 10;
    model().Cell(10, 100) = 32;
    model().Cell(20, 300) = 1000;
    model().Cell(30, 0) = 100;
    model().Cell(30, 499) = 100;
    model().MaxHits = 1000;  // what a row would measure against; the bands take their own largest sum
    settings.Instrument = 19;

    PlayBands(2);

    // Both channels get the program change first. In each column a band with a nonzero sum stops
    // its previous note and strikes its new one. A band's empty column, such as band 0 at column
    // 20, sends nothing, so its note keeps sounding.
    const Messages beforeTheEnd = On(0, ProgramChange(19)) + On(1, ProgramChange(19)) + On(0, NoteOn(60)) +
                                  On(1, NoteOn(82)) + On(0, NoteOff(60) + NoteOn(66)) +
                                  On(1, NoteOff(82) + NoteOn(66)) + On(0, NoteOff(66)) + On(1, NoteOff(66));
    EXPECT_EQ(Sent(), beforeTheEnd + On(0, Quiet()) + On(1, Quiet()));
    EXPECT_EQ(endedAfter_, beforeTheEnd.size()) << "the end is reported between the last notes and the quiet";
    // A bands playback reports `BandsPlayback` in place of a clicked row.
    EXPECT_EQ(ended_, std::vector<std::int32_t>{BandsPlayback});
    EXPECT_EQ(rowCursors_, 0);
    // One bands cursor is drawn per column, ending at column 499; the clock ends after 500 scan
    // delays.
    ASSERT_EQ(columns_.size(), std::size_t(PictureSize));
    EXPECT_EQ(columns_.back(), 499);
    EXPECT_EQ(clock_, 500 * settings.ScanDelay);
}

TEST_F(BandsPlaybackTest, SumsBeyond32BitsAreMeasuredAgainstTheLargestSum)
{
    for (std::int32_t y = 0; y < PictureSize; ++y)
        model().Cell(40, y) = INT32_MAX;
    model().Cell(41, 7) = 1000;
    // ln(500 x (2^31 - 1)) x 100 = 2770 and ln 1000 x 100 = 690: 35 + 690 x 47 / 2770 = 46.
    PlayBands(1);
    // One band plays on channel 0, so its messages need no moving.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(82) + NoteOff(82) + NoteOn(46) + NoteOff(46) + Quiet());
}

TEST_F(BandsPlaybackTest, QuietAndANewInstrumentReachTheBandsChannelsOnlyWhileBandsPlay)
{
    // Before any bands playback starts, both calls send nothing.
    player_.QuietBands();
    player_.ProgramChangeBands();
    EXPECT_TRUE(Sent().empty());
    // Set by hand because `StartBands` is called here without `PlayBands`, and the cursor check
    // compares against it.
    bands_ = 3;
    ASSERT_TRUE(player_.StartBands(3, 0));
    // Drops the program changes that `StartBands` sends, so only the quiet messages are compared.
    ForgetSent();
    player_.QuietBands();
    EXPECT_EQ(Sent(), On(0, Quiet()) + On(1, Quiet()) + On(2, Quiet()));
    ForgetSent();
    settings.Instrument = 73;
    player_.ProgramChangeBands();
    EXPECT_EQ(Sent(), On(0, ProgramChange(73)) + On(1, ProgramChange(73)) + On(2, ProgramChange(73)));
    // 0 and 16 bands lie outside 1 to 15 and are refused.
    EXPECT_FALSE(player_.StartBands(0, 0));
    EXPECT_FALSE(player_.StartBands(16, 0));
    EXPECT_EQ(player_.Playing(), 1);
}

// The picture's file against row files: for each band, a picture whose row 100 holds that band's
// sums (and MaxHits the largest band sum) is exported as a row; its messages, moved to the band's
// channel, must be the band's, and its track the band's track.
TEST_F(BandsPlaybackTest, EachBandOfTheFileIsTheRowExportOfARowHoldingItsSums)
{
    struct Case {
        std::int32_t Bands;
        RepeatedNotes Repeats;
        bool Sustain;
    };
    const Case cases[] = {{1, RepeatedNotes::AsDesigned, false},
                          {3, RepeatedNotes::AsDesigned, true},
                          {8, RepeatedNotes::StrikeAgain, false},
                          {15, RepeatedNotes::Hold, false}};
    FillRandomly(model(), 11);
    // On the heap and reused like every model here; it is reset to empty for each band.
    auto bandRow = std::make_unique<TChaosModel>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Bands) + " bands");
        settings.Repeats = c.Repeats;
        settings.Sustain = c.Sustain;
        settings.ScanDelay = 23;
        // All bands' messages in one timed list, told apart only by channel.
        const std::vector<TimedMidiMessage> recorded = RecordBands(model(), c.Bands, settings);
        std::string picture, error;
        ASSERT_TRUE(PictureAsStandardMidiFile(model(), c.Bands, settings, picture, error)) << error;

        std::string expectedFile = picture.substr(0, 14);  // the header: format 1, c.Bands tracks
        // The band count fits in the low byte of the track-count field because bands are at most
        // 15.
        EXPECT_EQ(expectedFile, std::string("MThd\0\0\0\6\0\1\0", 11) + char(c.Bands) + "\x03\xE8");
        std::size_t band0Notes = 0;
        std::vector<std::vector<std::int64_t>> sums;
        for (std::int32_t x = 0; x < PictureSize; ++x)
            sums.push_back(ColumnBandSums(model(), x, c.Bands));
        const double largest = double(LargestBandSum(model(), c.Bands));
        for (std::int32_t band = 0; band < c.Bands; ++band) {
            *bandRow = TChaosModel{};
            for (std::int32_t x = 0; x < PictureSize; ++x)
                bandRow->Cell(x, 100) = std::int32_t(sums[std::size_t(x)][std::size_t(band)]);
            // The row is measured against the largest band sum, as every band of the picture is,
            // so both give the same notes.
            bandRow->MaxHits = largest;
            // Row 100 is arbitrary; the file and the recording must not depend on which row holds
            // the sums.
            std::vector<TimedMidiMessage> asRow = RecordScanRow(*bandRow, 100, settings);
            for (TimedMidiMessage& message : asRow)
                message.Packed |= BandChannel(band);
            std::vector<TimedMidiMessage> onChannel;
            for (const TimedMidiMessage& message : recorded) {
                if ((message.Packed & 0x0F) == BandChannel(band))
                    onChannel.push_back(message);
            }
            // Times are compared as well as messages, so each band must keep the row's timing on
            // its own channel.
            EXPECT_EQ(onChannel, asRow) << "band " << band;
            if (band == 0)
                band0Notes = asRow.size();
            std::string rowFile;
            ASSERT_TRUE(EncodeStandardMidiFile(asRow, rowFile, error)) << error;
            // Dropping the row file's 14-byte header leaves its track chunk. The picture's file
            // must be its header followed by each band's track in band order.
            expectedFile += rowFile.substr(14);
        }
        // Guards against a sparse picture making the comparison say little.
        EXPECT_GT(band0Notes, 200u) << "the picture should keep the band busy";
        EXPECT_EQ(picture, expectedFile);
    }
    std::string file, error;
    EXPECT_FALSE(PictureAsStandardMidiFile(model(), 16, settings, file, error));
    EXPECT_EQ(error, "the picture is played in 1 to 15 bands, not 16");
}

}  // namespace
}  // namespace sound_test
