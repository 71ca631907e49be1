// The whole picture heard from the window: Shift+right click (Shift+Enter from the keyboard) plays
// the bands together with one scan line over the picture, Esc stops them; File > Export Picture as
// MIDI… and as Sound… write what chaosgame-render writes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

#include "image_sink.h"
#include "main_window_fixture.h"
#include "modal_box_watcher.h"
#include "picture_bands.h"
#include "picture_sound.h"
#include "scan_recorder.h"

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class BandsWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ShowWindow();
        MakeSomething();
        form->TrackBarMIDIDelay->SetPosition(10);
    }

    void ChooseBands(int bands)
    {
        emit window->BandsMenu->aboutToShow();
        for (QAction* action : window->BandsMenu->actions())
            if (action->text() == QString::number(bands))
                action->trigger();
        ASSERT_EQ(form->Bands(), bands);
    }

    // The columns white from top to bottom on the screen.
    std::vector<int> WhiteColumns() const
    {
        const QImage shown = OnScreen();
        std::vector<int> white;
        for (int x = 1; x < PictureSize - 1; ++x) {
            bool all = true;
            for (int y = 1; y < PictureSize - 1 && all; ++y)
                all = (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
            if (all)
                white.push_back(x);
        }
        return white;
    }
};

TEST_F(BandsWindowTest, ShiftRightClickPlaysTheBandsWithOneScanLineAndTheNotesOfTheExport)
{
    ChooseBands(3);
    midi->Clear();
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, Qt::ShiftModifier, QPoint(100, 100));
    ASSERT_EQ(form->PlaybackDepth(), 1);

    // One white column at a time moves across the picture; looked at every tenth of a second,
    // as a grab of the whole picture is not free.
    int seen = 0, lastSeen = -1;
    const auto start = std::chrono::steady_clock::now();
    while (form->PlaybackDepth() > 0) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        QTest::qWait(100);
        const std::vector<int> white = WhiteColumns();
        EXPECT_LE(white.size(), 1u);
        if (white.size() == 1 && white[0] != lastSeen) {
            EXPECT_GT(white[0], lastSeen);
            lastSeen = white[0];
            ++seen;
        }
    }
    EXPECT_GE(seen, 3);
    EXPECT_TRUE(WhiteColumns().empty());
    EXPECT_EQ(OnScreen(), PaintedPicture());
    EXPECT_EQ(form->LastAnnouncement(), "Bands played");

    // The messages, in order, are the bands' as the export records them, but for the program
    // changes the recording starts with, which the window sent as it opened its output.
    std::vector<std::uint32_t> expected;
    for (const TimedMidiMessage& m : RecordBands(form->Core().Model(), 3, form->Core().Sound()))
        expected.push_back(m.Packed);
    ASSERT_GT(expected.size(), 3u);
    expected.erase(expected.begin(), expected.begin() + 3);
    EXPECT_EQ(midi->Packed(), expected);
}

TEST_F(BandsWindowTest, ShiftEnterPlaysTheBandsFromTheKeyboardAndEscStopsThem)
{
    form->ButtonRun->setFocus();
    form->ToggleKeyboardExploration();
    ASSERT_TRUE(form->PaintBox1->hasFocus());
    form->TrackBarMIDIDelay->SetPosition(200);
    form->PaintBox1->setFocus();
    QTest::keyClick(form->PaintBox1, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(form->PlaybackDepth(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !WhiteColumns().empty(); }, 20'000));
    QTest::keyClick(form->PaintBox1, Qt::Key_Escape);
    EXPECT_EQ(form->PlaybackDepth(), 0);
    // Without the keyboard cursor's marker, which is drawn over the picture.
    form->ButtonRun->setFocus();
    EXPECT_TRUE(WhiteColumns().empty());
    EXPECT_EQ(OnScreen(), PaintedPicture());
}

TEST_F(BandsWindowTest, ThePictureIsExportedAsTheRendererWritesItAndACancelledSoundLeavesNoFile)
{
    ChooseBands(5);
    answer = Path("bands.mid");
    window->ExportPictureMidiAction->trigger();
    std::string midi, error;
    ASSERT_TRUE(form->Core().PictureAsMidiFile(5, midi, error)) << error;
    EXPECT_EQ(ReadAll(dir_ / "bands.mid"), midi);

    answer = Path("picture.wav");
    window->AskForSeconds = [] { return 2; };
    window->ExportPictureSoundAction->trigger();
    ASSERT_TRUE(WritePictureWav(form->Core().Model(), 2, (dir_ / "expected.wav").string(), error)) << error;
    EXPECT_EQ(ReadAll(dir_ / "picture.wav"), ReadAll(dir_ / "expected.wav"));

    answer = Path("cancelled.wav");
    window->AskForSeconds = [] { return 600; };
    QObject canceller;
    CancelNextProgress(&canceller);
    window->ExportPictureSoundAction->trigger();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "cancelled.wav"));

    // A file that is not ours is not replaced.
    std::filesystem::create_directory(dir_ / "folder.mid");
    answer = Path("folder.mid");
    ModalBoxWatcher watcher;
    watcher.Arm();
    window->ExportPictureMidiAction->trigger();
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder.mid"));
}

}  // namespace
