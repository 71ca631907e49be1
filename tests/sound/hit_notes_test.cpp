// How the picture sounds: the note for a hit count, the scan-line playback and the probe.

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "grid_painter.h"
#include "hit_notes.h"
#include "image_sink.h"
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
    RestoreStateAtLoad();
    ChaosModel.Cell(0, 0) = 1;
    ChaosModel.Cell(499, 0) = 2;
    ChaosModel.Cell(0, 499) = 3;
    ChaosModel.Cell(499, 499) = 4;
    ChaosModel.Cell(120, 340) = 5;
    struct Case {
        std::int32_t X, Y, Hits;
    };
    const Case cases[] = {
        {0, 0, 1},  {499, 0, 2}, {0, 499, 3}, {499, 499, 4}, {120, 340, 5},  {340, 120, 0},
        {-1, 0, 0}, {0, -1, 0},  {500, 0, 0}, {0, 500, 0},   {-500, 499, 0}, {INT_MIN, INT_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitsAt(c.X, c.Y), c.Hits) << "(" << c.X << ", " << c.Y << ")";
    RestoreStateAtLoad();
}

struct Cell {
    std::int32_t X, Y, Hits;
};

// With MaxHits 1000: 2 hits -> 39, 10 -> 50, 42 -> 60, 100 -> 66.
class PlaybackTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        OpenQuietly();
        SoundState.ScanDelay = 10;
        picture_ = std::make_unique<ImageSink>();
        host_.ProcessMessages = [this] {
            // The pixel of a column is drawn just before its pump: remember where the cursor is.
            cursor_.push_back(lastPixel_);
            if (onPump_)
                onPump_();
        };
        host_.Sleep = [this](std::int32_t ms) { sleeps_.push_back(ms); };
        cursorSink_.Owner = this;
        host_.Picture = &cursorSink_;
    }

    void Place(const std::vector<Cell>& cells, double maxHits)
    {
        for (const Cell& c : cells)
            ChaosModel.Cell(c.X, c.Y) = c.Hits;
        ChaosModel.MaxHits = maxHits;
    }

    // Passes everything to the picture and notes the cursor's white pixels.
    struct CursorSink : PixelSink {
        PlaybackTest* Owner = nullptr;
        void SetPixel(std::int32_t x, std::int32_t y, TColor color) override
        {
            Owner->lastPixel_ = {x, y, std::int32_t(color)};
            Owner->picture_->SetPixel(x, y, color);
        }
        void MoveTo(std::int32_t x, std::int32_t y) override { Owner->picture_->MoveTo(x, y); }
        void LineTo(std::int32_t x, std::int32_t y) override { Owner->picture_->LineTo(x, y); }
        void Refresh() override { Owner->picture_->Refresh(); }
    };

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
        for (const Cell& c : cells) {
            EXPECT_EQ(TColor(c.Hits), ColorWhite) << "cursor pixel at (" << c.X << ", " << c.Y << ")";
            positions.emplace_back(c.X, c.Y);
        }
        return positions;
    }

    std::unique_ptr<ImageSink> picture_;
    CursorSink cursorSink_;
    ScanHost host_;
    Cell lastPixel_{};
    std::vector<Cell> cursor_;  // hits holds the colour here
    std::vector<std::int32_t> sleeps_;
    std::function<void()> onPump_;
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
        RestoreStateAtLoad();
        ForgetSent();
        sleeps_.clear();
        cursor_.clear();
        Place(c.Cells, c.MaxHits);
        ChaosModel.ColorScheme = "Faux Shadows";
        SoundState.ScanRow = c.Row;
        SoundState.Sustain = c.Sustain;
        SoundState.CurrentNote = c.CurrentNote;
        SoundState.LastNote = c.LastNote;

        PlayScanRow(host_);

        // Every playback starts with the instrument.
        EXPECT_EQ(Sent(), ProgramChange(32) + c.Expected);
        EXPECT_EQ(sleeps_, std::vector<std::int32_t>(500, 10));
        EXPECT_EQ(Positions(cursor_), Positions(WhiteRow(c.Row, 0, 499)));
        EXPECT_EQ(ChaosModel.ColorScheme, "Log Blue to Red");
    }
}

TEST_F(PlaybackTest, TheEndRepaintsThePictureInLogBlueToRedOverTheCursor)
{
    Place({{10, 200, 10}, {30, 200, 42}, {7, 3, 1000}}, 1000);
    ChaosModel.ColorScheme = "Black to White";
    SoundState.ScanRow = 200;
    PlayScanRow(host_);

    auto expected = std::make_unique<ImageSink>();
    PaintGrid(std::string("Log Blue to Red"), *expected);
    EXPECT_TRUE(picture_->Image() == expected->Image());
    EXPECT_EQ(ChaosModel.ColorScheme, "Log Blue to Red");
}

TEST_F(PlaybackTest, APlaybackStartedFromThePumpPlaysItsWholeRowAndTheFirstGoesOnOnTheNewRow)
{
    // Row 100 holds 50 then 66, row 200 holds 82 then 39.
    Place({{5, 100, 10}, {20, 100, 100}, {3, 200, 1000}, {30, 200, 2}}, 1000);
    SoundState.ScanRow = 100;
    int pumps = 0;
    onPump_ = [&] {
        if (++pumps == 11) {  // the pump of column 10: a right click on row 200
            SoundState.ScanRow = 200;
            PlayScanRow(host_);
        }
    };
    PlayScanRow(host_);

    const Messages nested =
        ProgramChange(32) + NoteOff(50) + NoteOn(82) + NoteOff(82) + NoteOn(39) + NoteOff(39) + Quiet();
    // Back in the first playback, column 30 of row 200 holds note 39 again: switched off, not resent.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + nested + NoteOff(39) + NoteOff(39) + Quiet());
    EXPECT_EQ(Positions(cursor_),
              Positions(WhiteRow(100, 0, 10)) + Positions(WhiteRow(200, 0, 499)) + Positions(WhiteRow(200, 11, 499)));
    EXPECT_EQ(sleeps_.size(), 1000u);
}

TEST_F(PlaybackTest, AStormOfNestedPlaybacksStopsAtTheBoundAndFitsA1MBStack)
{
    // Every pump of every playback tries to start another one, far beyond the bound, the way a
    // held right button on a fast device does. On a thread with a 1 MB stack, so that unbounded
    // nesting would crash rather than pass.
    std::int64_t attempts = 0, refused = 0;
    std::int32_t deepest = 0;
    onPump_ = [&] {
        deepest = std::max(deepest, RunningPlaybacks());
        if (attempts < 100000) {
            ++attempts;
            if (!PlayScanRow(host_))
                ++refused;
        }
    };
    bool outerPlayed = false;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
    pthread_t thread;
    struct Job {
        ScanHost* Host;
        bool* Played;
    } job{&host_, &outerPlayed};
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* p) -> void* {
                      auto* job = static_cast<Job*>(p);
                      *job->Played = PlayScanRow(*job->Host);
                      return nullptr;
                  },
                  &job),
              0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);

    EXPECT_TRUE(outerPlayed);
    EXPECT_EQ(deepest, MaxNestedPlaybacks);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(RunningPlaybacks(), 0);
    // Every playback that started ended its row: one "Quiet" each; the refused ones sent nothing.
    const Messages sent = Sent();
    const Messages quiet = Quiet();
    std::int32_t quiets = 0;
    for (auto it = std::search(sent.begin(), sent.end(), quiet.begin(), quiet.end()); it != sent.end();
         it = std::search(it + 1, sent.end(), quiet.begin(), quiet.end()))
        ++quiets;
    EXPECT_EQ(quiets, 1 + attempts - refused);
}

TEST_F(PlaybackTest, StopEndsEveryPlaybackAtItsColumnInnermostFirst)
{
    // Row 100 sounds 50 from column 5, row 200 sounds 82 from column 3.
    Place({{5, 100, 10}, {3, 200, 1000}}, 1000);
    SoundState.ScanRow = 100;
    int pumps = 0;
    std::vector<std::string> endings;
    onPump_ = [&] {
        ++pumps;
        if (pumps == 11) {  // the outer row's column 10: a nested playback of row 200
            SoundState.ScanRow = 200;
            PlayScanRow(host_);
            endings.push_back("outer resumed");
        } else if (pumps == 11 + 8) {  // the nested row's column 7: stop
            StopPlaybacks();
        }
    };
    PlayScanRow(host_);
    endings.push_back("outer ended");

    // The nested row ends at its column 7 (note 82 off, "Quiet"), then the outer one at its
    // column 10 with the note it last computed, 82, off and "Quiet" again: no column after the
    // stop is played, slept or drawn.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + ProgramChange(32) + NoteOff(50) + NoteOn(82) + NoteOff(82) +
                          Quiet() + NoteOff(82) + Quiet());
    EXPECT_EQ(Positions(cursor_), Positions(WhiteRow(100, 0, 10)) + Positions(WhiteRow(200, 0, 7)));
    EXPECT_EQ(sleeps_.size(), 10u + 7u);
    EXPECT_EQ(endings, (std::vector<std::string>{"outer resumed", "outer ended"}));
    EXPECT_EQ(ChaosModel.ColorScheme, "Log Blue to Red");
    EXPECT_EQ(RunningPlaybacks(), 0);

    // A stop outside any playback changes nothing, and the next playback plays its whole row.
    StopPlaybacks();
    ForgetSent();
    cursor_.clear();
    onPump_ = nullptr;
    EXPECT_TRUE(PlayScanRow(host_));
    EXPECT_EQ(cursor_.size(), 500u);
}

TEST_F(PlaybackTest, AStopAskedForDuringAColumnsWaitSoundsNoFurtherNote)
{
    // Row 100 sounds 50 and 60 in turn, a note in every column.
    std::vector<Cell> row;
    for (std::int32_t x = 0; x < PictureSize; ++x)
        row.push_back({x, 100, x % 2 == 0 ? 10 : 42});
    Place(row, 1000);
    SoundState.ScanRow = 100;
    // The user asks for the stop while column 4 is being waited for.
    host_.Sleep = [this](std::int32_t ms) {
        sleeps_.push_back(ms);
        if (sleeps_.size() == 5)
            StopPlaybacks();
    };
    PlayScanRow(host_);
    // Columns 0 to 3 sounded; column 4's note never starts, and the row ends as a row ends.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) + NoteOn(50) +
                          NoteOff(50) + NoteOn(60) + NoteOff(60) + Quiet());
    EXPECT_EQ(ChaosModel.ColorScheme, "Log Blue to Red");
    EXPECT_EQ(RunningPlaybacks(), 0);
}

TEST_F(PlaybackTest, ResetAndQuietInThePumpSilenceTheRestOfTheRow)
{
    Place({{5, 100, 10}, {20, 100, 100}, {300, 100, 42}}, 1000);
    SoundState.ScanRow = 100;
    int pumps = 0;
    onPump_ = [&] {
        if (++pumps == 101) {  // column 100: "Reset", then "Quiet"
            ResetChaosGame();
            AllNotesOff();
        }
    };
    PlayScanRow(host_);

    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + NoteOff(50) + NoteOn(66) + Quiet() + NoteOff(66) + Quiet());
    EXPECT_EQ(SoundState.CurrentNote, 66);
    EXPECT_EQ(SoundState.LastNote, 50);
}

TEST_F(PlaybackTest, SettingsGridAndMaximumChangedDuringAPlaybackApplyFromTheNextColumn)
{
    Place({{50, 100, 10}, {150, 100, 42}}, 1000);
    SoundState.ScanRow = 100;
    int pumps = 0;
    onPump_ = [&] {
        if (++pumps == 101) {  // column 100
            SoundState.ScanDelay = 20;
            SoundState.Sustain = true;
            ChaosModel.Cell(200, 100) = 100;
            ChaosModel.Cell(250, 100) = 1000;
            ChaosModel.MaxHits = 100000;  // 1000 hits now sound 63
        }
    };
    PlayScanRow(host_);

    // Column 150 sounds 50 again under the new maximum; with sustain now on it is not switched off.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + NoteOn(53) + NoteOn(63) + NoteOff(63) + Quiet());
    std::vector<std::int32_t> expectedSleeps(100, 10);
    expectedSleeps.resize(500, 20);
    EXPECT_EQ(sleeps_, expectedSleeps);
}

TEST_F(PlaybackTest, AHostWithoutPictureOrPumpStillPlays)
{
    Place({{10, 20, 10}}, 1000);
    SoundState.ScanRow = 20;
    ScanHost bare;
    PlayScanRow(bare);
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + NoteOff(50) + Quiet());
}

class ProbeTest : public SoundTest {
protected:
    // A fresh state whose cells (1, 1) and (3, 3) sound note 50 and (2, 2) note 60; the rest is empty.
    void StartWithThreeSoundingCells()
    {
        RestoreSoundStateAtLoad();
        OpenQuietly();
        RestoreStateAtLoad();
        ChaosModel.Cell(1, 1) = 10;
        ChaosModel.Cell(2, 2) = 42;
        ChaosModel.Cell(3, 3) = 10;
        ChaosModel.MaxHits = 1000;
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
        SoundState.Probe = c.Probe;
        SoundState.Sustain = c.Sustain;
        for (const Move& move : c.Moves)
            SoundProbe(move.X, move.Y);
        EXPECT_EQ(Sent(), c.Expected);
        if (!c.Probe) {
            EXPECT_EQ(SoundState.CurrentNote, 0);
            EXPECT_EQ(SoundState.LastNote, 0);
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
        SoundState.Probe = true;
        SoundState.Sustain = c.Sustain;
        for (const auto& [x, y] : c.Moves)
            SoundProbe(x, y);
        if (c.QuietBefore)
            AllNotesOff();
        EndProbeNote();
        EndProbeNote();  // once switched off, it stays so
        EXPECT_EQ(Sent(), c.Expected);
    }
}

TEST_F(PlaybackTest, ARowThatStrikesTheProbesNoteAgainKeepsItWhenThePointerLeaves)
{
    // The probe sounds 50 at (1, 1); row 200, with Sustain, sounds 60 and then 50 again.
    Place({{1, 1, 10}, {5, 200, 42}, {10, 200, 10}}, 1000);
    SoundState.Probe = true;
    SoundProbe(1, 1);
    SoundState.Sustain = true;
    SoundState.ScanRow = 200;
    ForgetSent();
    onPump_ = [&] {
        if (cursor_.size() == 20)
            EndProbeNote();  // the pointer leaves during the row: the 50 is the row's now
    };
    PlayScanRow(host_);
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(60) + NoteOn(50) + NoteOff(50) + Quiet());
}

TEST_F(PlaybackTest, APlaybackGoesOnFromTheNoteMemoryTheProbeLeft)
{
    Place({{1, 1, 42}, {10, 200, 42}, {20, 200, 10}}, 1000);
    SoundState.Probe = true;
    SoundProbe(1, 1);  // note 60
    ForgetSent();
    SoundState.ScanRow = 200;
    PlayScanRow(host_);
    // The row's first note is the probe's 60: switched off (the memory held 60 and 0), not resent.
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOff(60) + NoteOn(50) + NoteOff(50) + Quiet());
}

}  // namespace
}  // namespace sound_test
