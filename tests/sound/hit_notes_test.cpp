// How the picture sounds: the note for a hit count, the rows played and the probe.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "hit_notes.h"
#include "image_sink.h"
#include "row_player.h"
#include "sound_test_support.h"

namespace sound_test {
namespace {

TEST(NoteForHits, FollowsTheLogOfTheCountRelativeToTheLogOfTheMaximum)
{
    struct Case {
        double MaxHits;
        std::int32_t Hits;
        std::int32_t Note;
    };
    const Case cases[] = {
        {2, 1, 35},
        {2, 2, 82},
        {3, 1, 35},
        {3, 2, 64},
        {3, 3, 82},
        {1000, 1, 35},
        {1000, 2, 39},
        {1000, 3, 42},
        {1000, 10, 50},
        {1000, 100, 66},
        {1000, 999, 82},
        {1000, 1000, 82},
        {100000, 1, 35},
        {100000, 10, 44},
        {100000, 100, 53},
        {100000, 1000, 63},
        {100000, 100000, 82},
        // The largest count a cell can hold.
        {2147483647.0, 2147483647, 82},
        {2147483647.0, 1, 35},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoteForHits(c.Hits, c.MaxHits), c.Note) << c.Hits << " of " << c.MaxHits;
}

TEST(NoteForHits, CountsOutsideOneToTheMaximumStayOnTheScale)
{
    struct Case {
        const char* Behaviour;
        double MaxHits;
        std::int32_t Hits;
        std::int32_t Note;
    };
    const Case cases[] = {
        {"a maximum of 1 has no range: its one hit is the lowest note", 1.0, 1, 35},
        {"a maximum of 1 with a larger count", 1.0, 5, 35},
        {"no hits", 1000, 0, 35},
        {"a count that has wrapped negative", 1000, INT_MIN, 35},
        {"a count above the maximum is the highest note", 1000, 5000, 82},
        {"the largest count over a small maximum", 2, INT_MAX, 82},
        {"a maximum below 1", 0.5, 1, 35},
        {"a maximum of 0", 0.0, 1, 35},
        {"a negative maximum", -7.0, 3, 35},
        {"a maximum that is not a number", std::numeric_limits<double>::quiet_NaN(), 3, 35},
        {"an infinite maximum", std::numeric_limits<double>::infinity(), 3, 35},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoteForHits(c.Hits, c.MaxHits), c.Note) << c.Behaviour;
}

TEST(HitsAt, ReadsTheGridInsideThePictureAndNothingOutside)
{
    auto model = std::make_unique<TChaosModel>();
    model->Cell(0, 0) = 1;
    model->Cell(499, 0) = 2;
    model->Cell(0, 499) = 3;
    model->Cell(499, 499) = 4;
    model->Cell(120, 340) = 5;
    struct Case {
        std::int32_t X, Y, Hits;
    };
    const Case cases[] = {
        {0, 0, 1},  {499, 0, 2}, {0, 499, 3}, {499, 499, 4}, {120, 340, 5},  {340, 120, 0},
        {-1, 0, 0}, {0, -1, 0},  {500, 0, 0}, {0, 500, 0},   {-500, 499, 0}, {INT_MIN, INT_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitsAt(*model, c.X, c.Y), c.Hits) << "(" << c.X << ", " << c.Y << ")";
}

struct Cell {
    std::int32_t X, Y, Hits;
};

// With MaxHits 1000: 2 hits -> 39, 10 -> 50, 42 -> 60, 100 -> 66.
//
// Rows are played on a virtual clock: every wait ends as soon as it is due. After each cursor
// drawn, `onPump_` runs: the point at which the user's events between two columns take effect
// (a right click, the probe, Stop, Quiet, a change of setting).
class PlaybackTest : public SoundTest, public RowPlayerListener {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        settings.ScanDelay = 10;
    }

    void Place(const std::vector<Cell>& cells, double maxHits)
    {
        for (const Cell& c : cells)
            model().Cell(c.X, c.Y) = c.Hits;
        model().MaxHits = maxHits;
    }

    // A right click on `row`, then the rows played to their end (or a stop).
    bool Play(std::int32_t row)
    {
        if (!player_.Start(row, clock_))
            return false;
        Pump();
        while (const std::optional<RowPlayer::TimeMs> due = player_.Advance(clock_)) {
            // A wait has begun: it is noted and waited out.
            if (*due > clock_) {
                sleeps_.push_back(std::int32_t(*due - clock_));
                clock_ = *due;
            }
            Pump();
        }
        return true;
    }
    // Starts a row from inside a pump, as a right click between two columns does.
    bool Click(std::int32_t row) { return player_.Start(row, clock_); }
    void Stop() { player_.Stop(); }

    void CursorDrawn(std::int32_t x, std::int32_t row) override
    {
        cursor_.push_back({x, row, std::int32_t(ColorWhite)});
        ++undrawnPumps_;
    }
    void RowEnded(std::int32_t) override
    {
        model().ColorScheme = "Log Blue to Red";
        ++rowsEnded_;
    }

    static std::vector<Cell> WhiteRow(std::int32_t y, std::int32_t fromX, std::int32_t toX)
    {
        std::vector<Cell> row;
        for (std::int32_t x = fromX; x <= toX; ++x)
            row.push_back({x, y, std::int32_t(ColorWhite)});
        return row;
    }
    static std::vector<std::pair<std::int32_t, std::int32_t>> Positions(const std::vector<Cell>& cells)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> positions;
        for (const Cell& c : cells)
            positions.emplace_back(c.X, c.Y);
        return positions;
    }

    RowPlayer player_{voice, settings, model(), *this};
    RowPlayer::TimeMs clock_ = 0;
    std::vector<Cell> cursor_;  // hits holds the colour here
    std::vector<std::int32_t> sleeps_;
    std::function<void()> onPump_;
    std::int32_t rowsEnded_ = 0;

private:
    // One pump for every cursor drawn since the last, in order; a pump may start a row, whose
    // first cursor gets its pump in turn.
    void Pump()
    {
        while (undrawnPumps_ > 0) {
            --undrawnPumps_;
            if (onPump_)
                onPump_();
        }
    }
    std::int32_t undrawnPumps_ = 0;
};

TEST_F(PlaybackTest, NotesOfARowFollowTheNoteStepRules)
{
    struct Case {
        const char* Behaviour;
        std::vector<Cell> Cells;
        double MaxHits;
        std::int32_t Row;
        bool Sustain;
        std::int32_t CurrentNote, LastNote;  // the note memory before the playback
        Messages Expected;
    };
    const std::vector<Case> cases = {
        {"notes 50, 50, 60 without sustain: legato, and a repeated note is switched off",
         {{10, 200, 10}, {20, 200, 10}, {30, 200, 42}},
         1000,
         200,
         false,
         0,
         0,
         NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) + Quiet()},
        {"notes 50, 50, 60 with sustain: no note-off until the end",
         {{10, 200, 10}, {20, 200, 10}, {30, 200, 42}},
         1000,
         200,
         true,
         0,
         0,
         NoteOn(50) + NoteOn(60) + NoteOff(60) + Quiet()},
        {"the same row played again at once first switches off its last note",
         {{10, 200, 10}, {20, 200, 10}, {30, 200, 42}},
         1000,
         200,
         false,
         60,
         50,
         NoteOff(60) + NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) + Quiet()},
        {"an empty grid sends only the final note-off, of note 0 when nothing was computed yet",
         {},
         1.0,
         250,
         false,
         0,
         0,
         NoteOff(0) + Quiet()},
        {"row 0 plays like any other",
         {{0, 0, 10}, {499, 0, 42}, {5, 1, 100}},
         1000,
         0,
         false,
         0,
         0,
         NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) + Quiet()},
        {"row 499 plays like any other",
         {{0, 499, 42}, {499, 499, 10}, {5, 498, 100}},
         1000,
         499,
         false,
         0,
         0,
         NoteOn(60) + NoteOff(60) + NoteOn(50) + NoteOff(50) + Quiet()},
        {"a run of equal counts sounds once and falls silent at its second cell",
         {{5, 9, 10}, {6, 9, 10}, {7, 9, 10}, {8, 9, 10}},
         1000,
         9,
         false,
         0,
         0,
         NoteOn(50) + NoteOff(50) + NoteOff(50) + Quiet()},
        {"a run on the note already current starts no note",
         {{5, 9, 10}, {6, 9, 10}, {7, 9, 10}},
         1000,
         9,
         false,
         50,
         50,
         NoteOff(50) + Quiet()},
        {"empty cells never switch a note off: it rings across the gap",
         {{10, 300, 100}, {450, 300, 2}},
         1000,
         300,
         false,
         0,
         0,
         NoteOn(66) + NoteOff(66) + NoteOn(39) + NoteOff(39) + Quiet()},
        {"a maximum of 1 plays its one-hit cells on the lowest note",
         {{40, 60, 1}, {41, 60, 1}},
         1.0,
         60,
         false,
         0,
         0,
         NoteOn(35) + NoteOff(35) + NoteOff(35) + Quiet()},
        {"a row above the picture reads no cell",
         {{10, 0, 10}, {10, 499, 42}},
         1000,
         -1,
         false,
         66,
         50,
         NoteOff(66) + Quiet()},
        {"a row below the picture reads no cell",
         {{10, 0, 10}, {10, 499, 42}},
         1000,
         500,
         false,
         66,
         50,
         NoteOff(66) + Quiet()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        model() = *std::make_unique<TChaosModel>();
        ForgetSent();
        sleeps_.clear();
        cursor_.clear();
        Place(c.Cells, c.MaxHits);
        model().ColorScheme = "Faux Shadows";
        settings.Sustain = c.Sustain;
        voice.CurrentNote = c.CurrentNote;
        voice.LastNote = c.LastNote;

        Play(c.Row);

        // Every playback starts with the instrument.
        EXPECT_EQ(Sent(), ProgramChange(32) + c.Expected);
        EXPECT_EQ(sleeps_, std::vector<std::int32_t>(500, 10));
        EXPECT_EQ(Positions(cursor_), Positions(WhiteRow(c.Row, 0, 499)));
        EXPECT_EQ(model().ColorScheme, "Log Blue to Red");
    }
}

// Row 9 sounds 50, 50, 50, 60, 60 at columns 5 to 9 (MaxHits 1000).
TEST_F(PlaybackTest, RepeatedNotesAreSwitchedOffHeldOrStruckAgainAsChosen)
{
    struct Case {
        const char* Behaviour;
        RepeatedNotes Repeats;
        bool Sustain;
        std::int32_t CurrentNote, LastNote;  // the note memory before the playback
        Messages Expected;
    };
    const Messages last = NoteOff(60) + Quiet();  // the end of the row
    const std::vector<Case> cases = {
        {"as designed: the second of equal notes switches it off until the note changes", RepeatedNotes::AsDesigned,
         false, 0, 0, NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) + last},
        {"hold: each note rings through its run", RepeatedNotes::Hold, false, 0, 0,
         NoteOn(50) + NoteOff(50) + NoteOn(60) + last},
        {"strike again: every repeat is a note-off and a note-on", RepeatedNotes::StrikeAgain, false, 0, 0,
         NoteOn(50) + NoteOff(50) + NoteOn(50) + NoteOff(50) + NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) +
             NoteOn(60) + last},
        {"hold with sustain: as designed, the notes ring on", RepeatedNotes::Hold, true, 0, 0,
         NoteOn(50) + NoteOn(60) + last},
        {"strike again with sustain: the repeats are struck anew, other notes ring on", RepeatedNotes::StrikeAgain,
         true, 0, 0,
         NoteOn(50) + NoteOff(50) + NoteOn(50) + NoteOff(50) + NoteOn(50) + NoteOn(60) + NoteOff(60) + NoteOn(60) +
             last},
        // As after a row that ended on a repeat: the memory holds 50 twice and nothing sounds.
        {"as designed, a run on the note already current starts no note", RepeatedNotes::AsDesigned, false, 50, 50,
         NoteOn(60) + NoteOff(60) + last},
        {"hold strikes a note that no longer sounds", RepeatedNotes::Hold, false, 50, 50,
         NoteOn(50) + NoteOff(50) + NoteOn(60) + last},
        {"strike again sends no note-off for a note that no longer sounds", RepeatedNotes::StrikeAgain, false, 50, 50,
         NoteOn(50) + NoteOff(50) + NoteOn(50) + NoteOff(50) + NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) +
             NoteOn(60) + last},
    };
    Place({{5, 9, 10}, {6, 9, 10}, {7, 9, 10}, {8, 9, 42}, {9, 9, 42}}, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        ForgetSent();
        settings.Repeats = c.Repeats;
        settings.Sustain = c.Sustain;
        voice.CurrentNote = c.CurrentNote;
        voice.LastNote = c.LastNote;
        voice.RowNote = NoRowNote;

        Play(9);

        EXPECT_EQ(Sent(), ProgramChange(32) + c.Expected);
    }
}

TEST_F(PlaybackTest, HoldStrikesAgainANoteThatQuietSwitchedOffDuringTheRun)
{
    Place({{5, 9, 10}, {6, 9, 10}, {7, 9, 10}}, 1000);
    settings.Repeats = RepeatedNotes::Hold;
    onPump_ = [&] {
        if (cursor_.size() == 7)
            AllNotesOff(voice, settings.Pitch);  // Quiet between columns 6 and 7
    };
    Play(9);
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + Quiet() + NoteOn(50) + NoteOff(50) + Quiet());
}

TEST_F(PlaybackTest, TheEndOfARowIsToldOnceAndSwitchesToLogBlueToRed)
{
    Place({{10, 200, 10}, {30, 200, 42}, {7, 3, 1000}}, 1000);
    model().ColorScheme = "Black to White";
    Play(200);
    // The end is told between the last note's note-off and the 100 note-offs of "Quiet".
    EXPECT_EQ(rowsEnded_, 1);
    EXPECT_EQ(model().ColorScheme, "Log Blue to Red");
}

TEST_F(PlaybackTest, APlaybackStartedFromThePumpPlaysItsWholeRowAndTheFirstGoesOnOnTheNewRow)
{
    // Row 100 holds 50 then 66, row 200 holds 82 then 39.
    Place({{5, 100, 10}, {20, 100, 100}, {3, 200, 1000}, {30, 200, 2}}, 1000);
    int pumps = 0;
    onPump_ = [&] {
        if (++pumps == 11)  // after column 10's cursor: a right click on row 200
            Click(200);
    };
    Play(100);

    const Messages nested =
        ProgramChange(32) + NoteOff(50) + NoteOn(82) + NoteOff(82) + NoteOn(39) + NoteOff(39) + Quiet();
    // Back in the first playback, column 30 of row 200 holds note 39 again: switched off, not resent.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + nested + NoteOff(39) + NoteOff(39) + Quiet());
    EXPECT_EQ(Positions(cursor_),
              Positions(WhiteRow(100, 0, 10)) + Positions(WhiteRow(200, 0, 499)) + Positions(WhiteRow(200, 11, 499)));
    EXPECT_EQ(sleeps_.size(), 1000u);
}

TEST_F(PlaybackTest, AStormOfRightClicksStopsAtTheBoundAndEveryRowStartedEnds)
{
    // Every column of every row tries to start another one, far beyond the bound, the way a held
    // right button on a fast device does.
    std::int64_t attempts = 0, refused = 0;
    std::int32_t deepest = 0;
    onPump_ = [&] {
        deepest = std::max(deepest, player_.Playing());
        if (attempts < 100000) {
            ++attempts;
            if (!Click(7))
                ++refused;
        }
    };
    EXPECT_TRUE(Play(7));

    EXPECT_EQ(deepest, RowPlayer::MaxRows);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(player_.Playing(), 0);
    // Every row that started ended: one "Quiet" each; the refused ones sent nothing.
    const Messages sent = Sent();
    const Messages quiet = Quiet();
    std::int32_t quiets = 0;
    for (auto it = std::search(sent.begin(), sent.end(), quiet.begin(), quiet.end()); it != sent.end();
         it = std::search(it + 1, sent.end(), quiet.begin(), quiet.end()))
        ++quiets;
    EXPECT_EQ(quiets, 1 + attempts - refused);
    EXPECT_EQ(rowsEnded_, quiets);
}

TEST_F(PlaybackTest, StopEndsEveryPlaybackAtItsColumnInnermostFirst)
{
    // Row 100 sounds 50 from column 5, row 200 sounds 82 from column 3.
    Place({{5, 100, 10}, {3, 200, 1000}}, 1000);
    int pumps = 0;
    onPump_ = [&] {
        ++pumps;
        if (pumps == 11)  // the outer row's column 10: a row 200 on top
            Click(200);
        else if (pumps == 11 + 8)  // the top row's column 7: stop
            Stop();
    };
    Play(100);

    // The nested row ends at its column 7 (note 82 off, "Quiet"), then the outer one at its
    // column 10 with the note it last computed, 82, off and "Quiet" again: no column after the
    // stop is played, slept or drawn.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + ProgramChange(32) + NoteOff(50) + NoteOn(82) + NoteOff(82) +
                          Quiet() + NoteOff(82) + Quiet());
    EXPECT_EQ(Positions(cursor_), Positions(WhiteRow(100, 0, 10)) + Positions(WhiteRow(200, 0, 7)));
    EXPECT_EQ(sleeps_.size(), 10u + 7u);
    EXPECT_EQ(rowsEnded_, 2);
    EXPECT_EQ(model().ColorScheme, "Log Blue to Red");
    EXPECT_EQ(player_.Playing(), 0);

    // A stop outside any playback changes nothing, and the next playback plays its whole row.
    Stop();
    ForgetSent();
    cursor_.clear();
    onPump_ = nullptr;
    EXPECT_TRUE(Play(100));
    EXPECT_EQ(cursor_.size(), 500u);
}

TEST_F(PlaybackTest, AStopAskedForDuringAColumnsWaitSoundsNoFurtherNote)
{
    // Row 100 sounds 50 and 60 in turn, a note in every column.
    std::vector<Cell> row;
    for (std::int32_t x = 0; x < PictureSize; ++x)
        row.push_back({x, 100, x % 2 == 0 ? 10 : 42});
    Place(row, 1000);
    // The user asks for the stop while column 4 is being waited for.
    onPump_ = [this] {
        if (cursor_.size() == 5)
            Stop();
    };
    Play(100);
    // Columns 0 to 3 sounded; column 4's note never starts, and the row ends as a row ends.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) + NoteOn(50) +
                          NoteOff(50) + NoteOn(60) + NoteOff(60) + Quiet());
    EXPECT_EQ(model().ColorScheme, "Log Blue to Red");
    EXPECT_EQ(player_.Playing(), 0);
}

TEST_F(PlaybackTest, ResetAndQuietInThePumpSilenceTheRestOfTheRow)
{
    Place({{5, 100, 10}, {20, 100, 100}, {300, 100, 42}}, 1000);
    int pumps = 0;
    onPump_ = [&] {
        if (++pumps == 101) {  // column 100: "Reset", then "Quiet"
            ResetChaosGame(model());
            AllNotesOff(voice, settings.Pitch);
        }
    };
    Play(100);

    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + NoteOff(50) + NoteOn(66) + Quiet() + NoteOff(66) + Quiet());
    EXPECT_EQ(voice.CurrentNote, 66);
    EXPECT_EQ(voice.LastNote, 50);
}

TEST_F(PlaybackTest, SettingsGridAndMaximumChangedDuringAPlaybackApplyFromTheNextColumn)
{
    Place({{50, 100, 10}, {150, 100, 42}}, 1000);
    int pumps = 0;
    onPump_ = [&] {
        if (++pumps == 101) {  // column 100
            settings.ScanDelay = 20;
            settings.Sustain = true;
            model().Cell(200, 100) = 100;
            model().Cell(250, 100) = 1000;
            model().MaxHits = 100000;  // 1000 hits now sound 63
        }
    };
    Play(100);

    // Column 150 sounds 50 again under the new maximum; with sustain now on it is not switched off.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + NoteOn(53) + NoteOn(63) + NoteOff(63) + Quiet());
    std::vector<std::int32_t> expectedSleeps(100, 10);
    expectedSleeps.resize(500, 20);
    EXPECT_EQ(sleeps_, expectedSleeps);
}

class ProbeTest : public SoundTest {
protected:
    // A fresh state whose cells (1, 1) and (3, 3) sound note 50 and (2, 2) note 60; the rest is empty.
    void StartWithThreeSoundingCells()
    {
        voice.CurrentNote = voice.LastNote = 0;
        voice.ProbeNote = NoProbeNote;
        settings = SoundSettings{};
        model() = *std::make_unique<TChaosModel>();
        ForgetSent();
        model().Cell(1, 1) = 10;
        model().Cell(2, 2) = 42;
        model().Cell(3, 3) = 10;
        model().MaxHits = 1000;
    }
};

TEST_F(ProbeTest, TheProbeSoundsTheCellUnderThePointerOnlyWhenSwitchedOn)
{
    struct Move {
        std::int32_t X, Y;
    };
    struct Case {
        const char* Behaviour;
        bool Probe, Sustain;
        std::vector<Move> Moves;
        Messages Expected;
    };
    const std::vector<Case> cases = {
        {"with Probe off nothing is sent", false, false, {{1, 1}, {2, 2}, {0, 0}, {3, 3}}, {}},
        {"without sustain each move switches the last new note off; empty cells repeat the note-off",
         true,
         false,
         {{1, 1}, {0, 0}, {0, 1}, {2, 2}, {2, 2}, {3, 3}},
         NoteOn(50) + NoteOff(50) + NoteOff(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) + NoteOn(50)},
        {"with sustain notes only start",
         true,
         true,
         {{1, 1}, {0, 0}, {2, 2}, {2, 2}, {3, 3}},
         NoteOn(50) + NoteOn(60) + NoteOn(50)},
        {"a pointer outside the picture is an empty cell",
         true,
         false,
         {{1, 1}, {-3, 1}, {700, 2}, {1, -1}},
         NoteOn(50) + NoteOff(50) + NoteOff(50) + NoteOff(50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        StartWithThreeSoundingCells();
        settings.Probe = c.Probe;
        settings.Sustain = c.Sustain;
        for (const Move& move : c.Moves)
            SoundProbe(voice, settings, model(), move.X, move.Y);
        EXPECT_EQ(Sent(), c.Expected);
        if (!c.Probe) {
            EXPECT_EQ(voice.CurrentNote, 0);
            EXPECT_EQ(voice.LastNote, 0);
        }
    }
}

TEST_F(ProbeTest, LeavingThePictureSwitchesOffExactlyTheNoteTheProbeLastStartedIfItStillSounds)
{
    struct Case {
        const char* Behaviour;
        bool Sustain;
        std::vector<std::pair<std::int32_t, std::int32_t>> Moves;
        bool QuietBefore;   // "Quiet" after the moves
        Messages Expected;  // the moves', then the end's
    };
    const std::vector<Case> cases = {
        {"the note under the pointer", false, {{1, 1}}, false, NoteOn(50) + NoteOff(50)},
        {"with sustain, only the last of the notes started",
         true,
         {{1, 1}, {2, 2}},
         false,
         NoteOn(50) + NoteOn(60) + NoteOff(60)},
        {"a note an empty cell switched off is not switched off again",
         false,
         {{1, 1}, {0, 0}},
         false,
         NoteOn(50) + NoteOff(50)},
        {"a note a repeat switched off is not switched off again",
         false,
         {{1, 1}, {1, 1}},
         false,
         NoteOn(50) + NoteOff(50)},
        {"after Quiet nothing sounds to switch off", true, {{1, 1}}, true, NoteOn(50) + Quiet()},
        {"nothing started, nothing to switch off", false, {{0, 0}}, false, {}},
        {"a pointer beyond the picture has left it, with sustain too",
         true,
         {{2, 2}, {-1, 2}},
         false,
         NoteOn(60) + NoteOff(60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        StartWithThreeSoundingCells();
        settings.Probe = true;
        settings.Sustain = c.Sustain;
        for (const auto& [x, y] : c.Moves)
            SoundProbe(voice, settings, model(), x, y);
        if (c.QuietBefore)
            AllNotesOff(voice, settings.Pitch);
        EndProbeNote(voice);
        EndProbeNote(voice);  // once switched off, it stays so
        EXPECT_EQ(Sent(), c.Expected);
    }
}

TEST_F(PlaybackTest, ARowThatStrikesTheProbesNoteAgainKeepsItWhenThePointerLeaves)
{
    // The probe sounds 50 at (1, 1); row 200, with Sustain, sounds 60 and then 50 again.
    Place({{1, 1, 10}, {5, 200, 42}, {10, 200, 10}}, 1000);
    settings.Probe = true;
    SoundProbe(voice, settings, model(), 1, 1);
    settings.Sustain = true;
    ForgetSent();
    onPump_ = [&] {
        if (cursor_.size() == 20)
            EndProbeNote(voice);  // the pointer leaves during the row: the 50 is the row's now
    };
    Play(200);
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(60) + NoteOn(50) + NoteOff(50) + Quiet());
}

TEST_F(PlaybackTest, APlaybackGoesOnFromTheNoteMemoryTheProbeLeft)
{
    Place({{1, 1, 42}, {10, 200, 42}, {20, 200, 10}}, 1000);
    settings.Probe = true;
    SoundProbe(voice, settings, model(), 1, 1);  // note 60
    ForgetSent();
    Play(200);
    // The row's first note is the probe's 60: switched off (the memory held 60 and 0), not resent.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOff(60) + NoteOn(50) + NoteOff(50) + Quiet());
}

// Scripted sessions recorded before rows were driven by a clock, when a row played inside the
// event loop and a right click nested a whole row in it: right clicks, Stop, probe moves inside
// and outside the picture, Quiet, Sustain switched and the pointer leaving, between any two
// columns, on a random grid. The player must send the same messages and draw the same cursors.
TEST_F(PlaybackTest, ScriptedSessionsSendTheMessagesAndDrawTheCursorsRecordedBefore)
{
    struct Session {
        int Seed;
        std::uint64_t Hash;  // FNV-1a of the cursors drawn, then of the messages sent
        std::size_t Messages;
        long Cursors;
    };
    const Session sessions[] = {
        {0, 0x7FA36AF3B3D0E5D0ull, 209, 230},     {1, 0xFA1330CA83085FBAull, 4386, 10000},
        {2, 0x9FF7AAC86C13F882ull, 136, 500},     {3, 0x6A5BD6A725331270ull, 219, 228},
        {4, 0xD89FAC1959A3E5E9ull, 108, 500},     {5, 0xD90C94E575362B0Eull, 1264, 3500},
        {6, 0x2EB586BFC2A41D5Full, 1130, 1079},   {7, 0x81333D4B83FA8787ull, 229, 500},
        {8, 0x84FEC1EA3B9746D8ull, 832, 1500},    {9, 0x2ACDEC0B765EBF1Aull, 825, 827},
        {10, 0x8851BD78371453C3ull, 3121, 5000},  {11, 0xD7C0A746B10F7F33ull, 333, 500},
        {12, 0x72D75FFA7D763C5Dull, 814, 1000},   {13, 0xDD4C3B332E8E67F5ull, 124, 500},
        {14, 0x1C331C64794113DAull, 2104, 4500},  {15, 0xE218E627BA7BEFB1ull, 207, 253},
        {16, 0xF09413993D0855BFull, 317, 500},    {17, 0x5FA41995CA45C849ull, 3216, 7500},
        {18, 0x9A2DC57EF6DEEFE2ull, 102, 5},      {19, 0xF303497B7AF35682ull, 128, 500},
        {20, 0xA2829A18E69DC08Eull, 1581, 4500},  {21, 0x76A0E3300118282Eull, 975, 1020},
        {22, 0xC8200A3263BEF31Dull, 1894, 4500},  {23, 0xA557EAE58ACA1186ull, 2332, 6000},
        {24, 0x964527CA2C7EC9F3ull, 314, 244},    {25, 0xF87303F0717CEC90ull, 3895, 9500},
        {26, 0xE9D28092C073A242ull, 998, 2000},   {27, 0x0CA30B07CB8B1D7Dull, 318, 291},
        {28, 0x391EB2DAF65C5964ull, 3306, 7000},  {29, 0x2D25EC9395D5583Bull, 220, 500},
        {30, 0xC73DCD4FCF7E1E99ull, 542, 627},    {31, 0x30B1B630F5B1F087ull, 2785, 6500},
        {32, 0xBAC4C0E81CEF0E04ull, 7027, 14000}, {33, 0x940765580377FC3Aull, 418, 208},
        {34, 0xAB7B9F32E898FCEDull, 2417, 5000},  {35, 0xA87077210FFB0281ull, 6065, 11000},
        {36, 0xA68A3A95C1F2B063ull, 562, 1134},   {37, 0xA0BF1F1EE05E71DCull, 1237, 4000},
        {38, 0x9085F40E1F7BC8F7ull, 6410, 14500}, {39, 0x70068FADFEA51C98ull, 110, 120},
    };
    struct Lcg {
        std::uint64_t S;
        std::uint32_t Next()
        {
            S = S * 6364136223846793005ull + 1442695040888963407ull;
            return std::uint32_t(S >> 33);
        }
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.Seed);
        Lcg rng{std::uint64_t(session.Seed) * 7919 + 17};
        model() = *std::make_unique<TChaosModel>();
        // In the order the recording's compiler drew them: the count, then y, then x.
        for (int i = 0; i < 4000; ++i) {
            const int hits = int(rng.Next() % 3000);
            const int y = int(rng.Next() % 500);
            const int x = int(rng.Next() % 500);
            model().Cell(x, y) = hits;
        }
        model().MaxHits = 3000;
        voice.CurrentNote = voice.LastNote = 0;
        voice.ProbeNote = NoProbeNote;
        settings = SoundSettings{};
        settings.ScanDelay = 10;
        settings.Sustain = rng.Next() % 4 == 0;
        settings.Probe = true;
        ForgetSent();
        cursor_.clear();

        long pumps = 0;
        onPump_ = [&] {
            ++pumps;
            const std::uint32_t r = rng.Next() % 1000;
            if (r < 1 || (r < 3 && pumps < 3000))
                Click(int(rng.Next() % 500));
            else if (r < 5 && session.Seed % 3 == 0)
                Stop();
            else if (r < 40) {
                // y first, as the recording drew them.
                const int y = int(rng.Next() % 500);
                const int x = int(rng.Next() % 520) - 10;
                SoundProbe(voice, settings, model(), x, y);
            } else if (r < 42)
                AllNotesOff(voice, settings.Pitch);
            else if (r < 44)
                settings.Sustain = !settings.Sustain;
            else if (r < 45)
                EndProbeNote(voice);
        };
        Play(int(rng.Next() % 500));

        std::uint64_t hash = 1469598103934665603ull;
        const auto mix = [&](std::uint64_t v) {
            for (int b = 0; b < 8; ++b) {
                hash ^= (v >> (8 * b)) & 0xFF;
                hash *= 1099511628211ull;
            }
        };
        for (const Cell& c : cursor_)
            mix(0xC0000000ull + std::uint64_t(c.X) * 1000 + std::uint64_t(c.Y + 500));
        for (std::uint32_t message : Sent())
            mix(message);
        EXPECT_EQ(hash, session.Hash);
        EXPECT_EQ(Sent().size(), session.Messages);
        EXPECT_EQ(pumps, session.Cursors);
    }
}

}  // namespace
}  // namespace sound_test
