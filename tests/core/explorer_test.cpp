// The exploration's core: what each operation leaves in the state, the read-outs and the picture.

#include <gtest/gtest.h>

#include <memory>

#include "color_schemes.h"
#include "explorer.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "random.h"
#include "recording_port.h"
#include "slider_scales.h"

namespace {

// Records what a front end is told, and the read-outs as they stand when the sweep's end is told.
struct Front : ExplorerListener, SweepListener {
    // Holds the core by reference so that each callback reads its state at the moment it is told.
    explicit Front(const Explorer& core) : Core(core) {}
    void CursorDrawn(std::int32_t, std::int32_t) override { ++Cursors; }
    void RowEnded(std::int32_t clickedRow) override
    {
        EndedRows.push_back(clickedRow);
        // Taken as the row ends; the row-playing test expects the playback scheme here.
        SchemeAtEnd = Core.Model().ColorScheme;
    }
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double maxHits, std::int64_t count) override
    {
        // Captured inside the callback, so the test checks that the read-outs are already settled
        // when the sweep's end is told, not set after it.
        ShownAtFinish = {Core.View().ShownIterations, Core.View().ShownMaxHits};
        Reported = {double(count), maxHits};
    }
    const Explorer& Core;
    int Cursors = 0;
    std::vector<std::int32_t> EndedRows;
    std::string SchemeAtEnd;
    std::pair<double, double> ShownAtFinish, Reported;
};

void PlaceTriangle(Explorer& core)
{
    for (auto [x, y] : {std::pair{0, 0}, {499, 0}, {250, 499}})
        ASSERT_TRUE(core.Place(x, y));
}

TEST(Explorer, StartsAsTheWindowStarts)
{
    const Explorer core;
    EXPECT_EQ(core.Model().ColorScheme, "Blue to Red");
    EXPECT_EQ(core.View().ColorItem, 0);
    EXPECT_EQ(core.Generator(), RandomStateAtLoad);
    EXPECT_EQ(core.Sound().Instrument, InstrumentSlider.Initial);
    EXPECT_EQ(core.Sound().ScanDelay, MidiDelaySlider.Initial);
    EXPECT_EQ(core.Model().DistanceFrom, SliderSetting(DistanceFromSlider, DistanceFromSlider.Initial));
    EXPECT_EQ(core.Model().VertexCount, 0);
    EXPECT_TRUE(core.LastRange().empty());
}

TEST(Explorer, RunSettlesTheReadOutsBeforeItsEndIsToldAndResetShowsZeros)
{
    Explorer core;
    Front front(core);
    PlaceTriangle(core);
    // Slider positions 48, 52 and 20 read back in LastRange as 0.48 to 0.52 in steps of 0.020,
    // that is 0.48, 0.50 and 0.52.
    core.SetFromPosition(48);
    core.SetToPosition(52);
    core.SetStepPosition(20);
    core.Run(front);
    // The read-outs seen at SweepFinished must equal what it reported: the count as iterations and
    // maxHits as the maximum.
    EXPECT_EQ(front.ShownAtFinish, front.Reported);
    EXPECT_EQ(front.Reported.first, 300000.0);
    EXPECT_EQ(core.LastRange(), "0.48 to 0.52 in steps of 0.020");
    const std::uint64_t generator = core.Generator();
    // The run draws on the generator, so it has moved from its load state; Reset must then leave
    // it there.
    EXPECT_NE(generator, RandomStateAtLoad);

    core.Reset();
    EXPECT_EQ(core.View().ShownIterations, 0.0);
    EXPECT_EQ(core.View().ShownMaxHits, 0.0);
    // The model's MaxHits returns to 1 while the shown read-out is 0.
    EXPECT_EQ(core.Model().MaxHits, 1.0);
    EXPECT_EQ(core.Model().VertexCount, 0);
    EXPECT_EQ(core.Generator(), generator) << "Reset leaves the generator where it is";
}

TEST(Explorer, APresetIsResetItsVerticesAndItsDistance)
{
    Explorer core;
    Front front(core);
    PlaceTriangle(core);
    // The step set before the preset must survive it, while both distances move to the preset's
    // own position.
    core.SetStepPosition(7);
    core.Run(front);
    const VertexPreset& pentagon = *FindVertexPreset("pentagon");
    core.PlacePreset(pentagon);
    EXPECT_EQ(core.Model().VertexCount, 5);
    EXPECT_EQ(core.Model().VertexX[4], pentagon.Vertices[4].X);
    EXPECT_EQ(core.Model().DistanceFrom, SliderSetting(DistanceFromSlider, pentagon.DistancePosition));
    EXPECT_EQ(core.Model().DistanceTo, SliderSetting(DistanceToSlider, pentagon.DistancePosition));
    EXPECT_EQ(core.Model().DistanceStep, SliderSetting(DistanceStepSlider, 7));
    EXPECT_EQ(core.Model().IterationCount, 0);
    EXPECT_EQ(core.View().ShownIterations, 0.0);
}

TEST(Explorer, ARowsEndSwitchesTheSchemeButNotTheColourItem)
{
    Explorer core;
    Front front(core);
    core.SetListener(&front);
    core.ChooseColorItem(3);
    core.SoundSettingsForEditing().ScanDelay = 10;
    // Row 40 at time 0 with a ScanDelay of 10, so the last due time is 500 × 10 = 5000 ms.
    ASSERT_TRUE(core.Player().Start(40, 0));
    RowPlayer::TimeMs now = 0;
    // Advance gives the next due time until the row is done; jumping straight to it plays the row
    // without waiting in real time.
    while (const auto due = core.Player().Advance(now))
        now = *due;
    EXPECT_EQ(front.Cursors, PictureSize);
    EXPECT_EQ(front.EndedRows, std::vector<std::int32_t>{40});
    EXPECT_EQ(front.SchemeAtEnd, std::string(PlaybackScheme));
    EXPECT_EQ(core.View().ColorItem, 3);
    EXPECT_EQ(now, 500 * 10);
}

TEST(Explorer, RestoringEndsTheRowsPlayingWithTheirNotesOff)
{
    RecordingMidiPort port;
    MidiWire wire;
    wire.Open(&port);
    Explorer core;
    Front front(core);
    core.SetListener(&front);
    core.AttachWire(&wire);
    ASSERT_TRUE(core.Player().Start(10, 0));
    ASSERT_TRUE(core.Player().Start(20, 0));
    port.Clear();
    // A copy of the current state that differs only in its instrument, so the restore's effect on
    // the playing rows can be seen apart from other changes.
    auto other = std::make_unique<Exploration>(core.State());
    other->Sound.Instrument = 5;
    core.Restore(*other);
    EXPECT_EQ(core.Player().Playing(), 0);
    // The rows end in the reverse of their starting order: 20, then 10.
    EXPECT_EQ(front.EndedRows, (std::vector<std::int32_t>{20, 10}));
    // Each row: its last note off, then note-offs 0 to 99.
    EXPECT_EQ(port.Messages().size(), 2u * 101u);
    EXPECT_EQ(core.Sound().Instrument, 5);
}

TEST(Explorer, AStateShowsItsMarksBeforeASweepAndItsPaintedGridAfter)
{
    Explorer core;
    Front front(core);
    PlaceTriangle(core);
    auto shown = std::make_unique<ImageSink>();
    shown->Refresh();
    core.ShowState(*shown);
    // Before a sweep the picture shows the vertex marks: the vertex at (250, 499) is black and an
    // empty spot shows the window background.
    EXPECT_EQ(shown->Pixel(250, 499), ColorBlack);
    EXPECT_EQ(shown->Pixel(250, 250), ColorWindowBackground);

    core.Run(front);
    shown->Refresh();
    core.ShowState(*shown);
    auto painted = std::make_unique<ImageSink>();
    // After the sweep the shown picture must match the grid painted directly in the default
    // scheme.
    PaintGrid(core.Model(), "Blue to Red", *painted);
    EXPECT_TRUE(shown->Image() == painted->Image());
}

}  // namespace
