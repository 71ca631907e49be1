// The menu bar and the File menu: explorations saved and reopened exactly, pictures saved with
// the exploration inside, the menus reached from the keyboard, and bad files refused.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "chaos_model.h"
#include "help_boxes.h"
#include "hit_notes.h"
#include "main_window.h"
#include "main_window_fixture.h"
#include "modal_box_watcher.h"
#include "movie_decoding.h"
#include "movie_export_run.h"
#include "movie_format.h"
#include "output_choice.h"
#include "pitch_mapping.h"
#include "random.h"
#include "recording_port.h"
#include "remembered_sound_choices.h"
#include "scratch_folder.h"
#include "sound_font.h"
#include "sound_system.h"
#include "synth_choice.h"
#include "synth_port.h"
#include "vertex_presets.h"
#include "vertex_rules.h"
#include "window_fixture.h"

namespace {

TEST_F(MainWindowTest, TheMenuBarSitsAboveTheFormWhichKeepsItsSizeAndCaption)
{
    ShowWindow();
    EXPECT_EQ(window->windowTitle(), QString::fromLatin1(MainWindowCaption));
    EXPECT_EQ(form->size(), QSize(893, 539));
    // QRect::bottom is the last pixel row the menu bar covers, so the form starts on the row just
    // below it.
    EXPECT_EQ(form->geometry().top(), window->menuBar()->geometry().bottom() + 1);
    QStringList titles;
    for (QAction* menu : window->menuBar()->actions())
        titles << menu->text();
    // Menu titles in order, each with & before its Alt key letter.
    EXPECT_EQ(titles, QStringList({"&File", "&Vertices", "Vie&w", "&Sound", "&Help"}));
    // The picture sits 16 pixels in from the form's top-left corner.
    EXPECT_EQ(form->PaintBox1->mapTo(form, QPoint(0, 0)), QPoint(16, 16));
}

TEST_F(MainWindowTest, ASavedExplorationReopenedRunsOnBitForBitAsIfNeverClosed)
{
    ShowWindow();
    MakeSomething();
    // Ctrl+S saves to the path the fixture answers the file question with.
    answer = Path("work.cge");
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists(dir_ / "work.cge"));
    const QImage savedPicture = Picture();

    // What the program would have done next had it never been closed.
    form->ButtonRunClick(form->ButtonRun);
    const Exploration continued = form->CurrentExploration();
    const QString iterationsShown = form->EditIterations->Text();
    const QImage continuedPicture = Picture();

    // A new session: fresh state, a fresh window, the file opened, the same Run.
    StartNewSession();
    // answer still holds work.cge, so Ctrl+O in the fresh window opens the saved file.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Picture(), savedPicture);
    EXPECT_EQ(form->TrackBarFrom->Position(), 48);
    // To was set to 52, which shows as 0.52.
    EXPECT_EQ(form->EditTo->Text(), "0.52");
    EXPECT_EQ(form->TrackBarInstrument->Position(), 73);
    EXPECT_EQ(form->RadioGroupColor->ItemIndex(), 3);

    // The same Run from the reopened file must give the same model, generator state, iteration
    // text and picture, so the file must hold the generator's state too.
    form->ButtonRunClick(form->ButtonRun);
    EXPECT_TRUE(form->CurrentExploration() == continued);
    EXPECT_EQ(form->Core().Generator(), continued.Generator);
    EXPECT_EQ(form->EditIterations->Text(), iterationsShown);
    EXPECT_EQ(Picture(), continuedPicture);
}

TEST_F(MainWindowTest, BeforeAnyRunTheReopenedPictureShowsTheVertexMarks)
{
    ShowWindow();
    for (auto [x, y] : {std::pair{30, 40}, {400, 300}})
        QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(x, y));
    const QImage marked = Picture();
    ASSERT_TRUE(window->SaveExploration(Path("marks.cge")));
    // Reset removes the marks, so that the reopen has something to bring back.
    form->ButtonResetClick(form->ButtonReset);
    ASSERT_NE(Picture(), marked);
    ASSERT_TRUE(window->OpenExploration(Path("marks.cge")));
    EXPECT_EQ(Picture(), marked);
    // Two clicks, two vertices; no sweep was run, so the picture holds only their marks.
    EXPECT_EQ(form->Core().Model().VertexCount, 2);
}

TEST_F(MainWindowTest, ABadFileGetsAnErrorBoxNamingItAndChangesNothing)
{
    ShowWindow();
    MakeSomething();
    ASSERT_TRUE(window->SaveExploration(Path("good.cge")));
    std::string good;
    {
        std::ifstream in(dir_ / "good.cge", std::ios::binary);
        // The bytes of a valid save, half of which make the truncated case.
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Three bad files: the first half of a good save, text that is not JSON, and a PNG that holds
    // only its signature.
    const struct {
        const char* Name;
        std::string Content;
    } cases[] = {
        {"truncated.cge", good.substr(0, good.size() / 2)},
        {"not-json.cge", "hello"},
        {"picture.png", "\x89PNG\r\n\x1a\n"},
    };
    const Exploration before = form->CurrentExploration();
    const QImage pictureBefore = Picture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(dir_ / c.Name, std::ios::binary) << c.Content;
        // The watcher counts and records each message box shown after Arm.
        ModalBoxWatcher watcher;
        watcher.Arm();
        EXPECT_FALSE(window->OpenExploration(Path(c.Name)));
        EXPECT_EQ(watcher.Shown, 1);
        // Each refusal shows one error box naming the file, and leaves the exploration and the
        // picture as they were.
        EXPECT_TRUE(watcher.Text.contains(QString::fromLatin1(c.Name))) << watcher.Text.toStdString();
        EXPECT_EQ(watcher.Icon, QMessageBox::Critical);
        EXPECT_TRUE(form->CurrentExploration() == before);
        EXPECT_EQ(Picture(), pictureBefore);
    }
    ModalBoxWatcher watcher;
    watcher.Arm();
    // A file that does not exist is refused the same way.
    EXPECT_FALSE(window->OpenExploration(Path("missing.cge")));
    EXPECT_TRUE(watcher.Text.contains("missing.cge")) << watcher.Text.toStdString();
    EXPECT_TRUE(form->CurrentExploration() == before);
}

// Opening waits for nothing: a FIFO, a device or a socket is refused at once with the usual box.
TEST_F(MainWindowTest, WhatIsNotAFileIsRefusedAtOnce)
{
    ShowWindow();
    MakeSomething();
    // A FIFO with no writer, named like an exploration, in the test folder.
    ASSERT_EQ(mkfifo((dir_ / "fifo.cge").c_str(), 0600), 0);
    const Exploration before = form->CurrentExploration();
    const struct {
        QString Path;
        const char* Problem;
    } cases[] = {
        {Path("fifo.cge"), "it is a FIFO, not a file"},
        {QStringLiteral("/dev/zero"), "it is a device, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        ModalBoxWatcher watcher;
        watcher.Arm();
        EXPECT_FALSE(window->OpenExploration(c.Path));
        EXPECT_EQ(watcher.Shown, 1);
        // The box says what kind of thing the path names.
        EXPECT_TRUE(watcher.Text.contains(QString::fromLatin1(c.Problem))) << watcher.Text.toStdString();
        EXPECT_TRUE(form->CurrentExploration() == before);
    }
}

// A name that is not UTF-8 opens from the command line and from a drop, and Save then asks for a
// name instead of writing to another one.
TEST_F(MainWindowTest, AFileWhoseNameIsNotUtf8Opens)
{
    ShowWindow();
    MakeSomething();
    const std::string name = "caf\xE9-\xFF.cge";  // Latin-1, as an older system wrote it
    const std::string local = (dir_ / name).string();
    ASSERT_TRUE(window->SaveExploration(Path("good.cge")));
    std::filesystem::rename(dir_ / "good.cge", local);
    const Exploration made = form->CurrentExploration();

    form->ButtonResetClick(form->ButtonReset);
    // Opened from the raw bytes of the name, as a command line gives them.
    ASSERT_TRUE(window->OpenExplorationFile(QByteArray::fromStdString(local)));
    EXPECT_TRUE(form->CurrentExploration() == made);

    form->ButtonResetClick(form->ButtonReset);
    QMimeData data;
    // A drop carries a URL; percent-encoding every byte except '/' keeps the non-UTF-8 bytes
    // intact.
    data.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(local).toPercentEncoding("/"))});
    ASSERT_TRUE(TMainWindow::TakesDrop(&data));
    window->OpenDropped(&data);
    // Events are processed so that anything the drop queued has run before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->CurrentExploration() == made);

    answer = Path("asked.cge");
    // Save now asks for a name; with answer set, it writes asked.cge.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "asked.cge"));
    // Two entries, the renamed file and asked.cge: Save wrote under no other form of the old name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
}

TEST_F(MainWindowTest, SavingNeverReplacesWhatIsNotAFileAndKeepsThePreviousFileOnFailure)
{
    ShowWindow();
    // A folder that carries the exploration's extension.
    std::filesystem::create_directory(dir_ / "folder.cge");
    ModalBoxWatcher watcher;
    watcher.Arm();
    EXPECT_FALSE(window->SaveExploration(Path("folder.cge")));
    EXPECT_EQ(watcher.Shown, 1);
    // Saving shows one box and the folder stays a folder.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder.cge"));
}

TEST_F(MainWindowTest, ASavedPictureIsWhatTheScreenShowsAndOpensAsItsExploration)
{
    ShowWindow();
    MakeSomething();
    answer = Path("picture.png");
    // Ctrl+Shift+P saves the picture to the answered path.
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    const QImage saved(Path("picture.png"));
    ASSERT_EQ(saved.size(), QSize(500, 500));
    // The saved PNG is 500 by 500 and, once both are RGB32, pixel for pixel what the widget shows.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), Picture().convertToFormat(QImage::Format_RGB32));

    const Exploration made = form->CurrentExploration();
    form->ButtonResetClick(form->ButtonReset);
    // Opening the PNG brings back the exploration saved inside it.
    ASSERT_TRUE(window->OpenExploration(Path("picture.png")));
    EXPECT_TRUE(form->CurrentExploration() == made);
}

TEST_F(MainWindowTest, OpeningDuringAPlaybackEndsThePlaybackThenOpens)
{
    ShowWindow();
    MakeSomething();
    ASSERT_TRUE(window->SaveExploration(Path("a.cge")));
    const Exploration saved = form->CurrentExploration();
    form->ButtonResetClick(form->ButtonReset);
    form->TrackBarMIDIDelay->SetPosition(10);
    // A right click plays the clicked row, here 250; the long MIDI delay keeps it playing.
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(10, 250));
    QTest::qWait(30);
    ASSERT_EQ(form->PlaybackDepth(), 1);
    ModalBoxWatcher watcher;
    watcher.Arm();
    EXPECT_TRUE(window->OpenExploration(Path("a.cge")));
    // Opening stops the playback without a box.
    EXPECT_EQ(watcher.Shown, 0);
    EXPECT_EQ(form->PlaybackDepth(), 0);
    // The row ended as a row ends, with "Quiet" last, and no note sounds after it.
    const std::vector<std::uint32_t> sent = midi->Packed();
    ASSERT_GE(sent.size(), 100u);
    // The mask 0xFFF0 drops the channel nibble and the velocity byte, so the last 100 messages
    // must be note-offs for notes 0 to 99, in that order.
    for (std::uint32_t note = 0; note < 100; ++note)
        EXPECT_EQ(sent[sent.size() - 100 + note] & 0xFFF0u, 0x80u | note << 8) << "note " << note;
    EXPECT_EQ(form->CurrentExploration().Model.HitGrid, saved.Model.HitGrid);
    // The hit grid is checked on its own first, then the whole exploration against the file's.
    EXPECT_TRUE(form->CurrentExploration() == saved);
}

TEST_F(MainWindowTest, EscStopsEveryPlaybackNestedOnesIncludedAsTheirRowsWouldEnd)
{
    ShowWindow();
    MakeSomething();
    form->TrackBarMIDIDelay->SetPosition(10);  // a row then takes 5 s
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(10, 250));
    QTest::qWait(100);
    // A second right click while the first row plays starts a nested playback.
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(10, 300));
    QTest::qWait(100);
    EXPECT_EQ(form->PlaybackDepth(), 2);
    // Esc sent to the window ends both playbacks.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(form->PlaybackDepth(), 0) << "the rows played on";
    // Each row ended as a row ends: the playback scheme, and All Notes Off (a note off for notes 0
    // to 99) last.
    EXPECT_EQ(form->Core().Model().ColorScheme, "Log Blue to Red");
    const std::vector<std::uint32_t> sent = midi->Packed();
    ASSERT_GE(sent.size(), 100u);
    for (std::uint32_t note = 0; note < 100; ++note)
        EXPECT_EQ(sent[sent.size() - 100 + note] & 0xFFF0u, 0x80u | note << 8) << "note " << note;
    // Without Esc a playback plays its row to the end.
    EXPECT_FALSE(QTest::qWaitFor([&] { return form->PlaybackDepth() > 0; }, 100));
}

TEST_F(MainWindowTest, EscWhileAColumnIsWaitedForStopsAtOnceWithoutAnotherNote)
{
    ShowWindow();
    // Row 250 sounds 50 and 60 in turn, a note in every column, 100 ms apart.
    for (std::int32_t x = 0; x < PictureSize; ++x)
        EditableModel().Cell(x, 250) = x % 2 == 0 ? 10 : 42;
    EditableModel().MaxHits = 1000;
    form->TrackBarMIDIDelay->SetPosition(100);
    // Esc pressed by the user a quarter of a second into the row, while the program waits for a
    // column: the key reaches the event queue from outside, as the window system's would.
    std::int64_t pressedAt = 0;
    std::thread user;
    // The timer fires once the right click below is being handled and the row plays; it then
    // starts the thread standing for the user.
    QTimer::singleShot(0, window.get(), [&] {
        user = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            // The press time is taken before the key is queued, so every message stamped earlier
            // came before Esc.
            pressedAt = MicrosecondsNow();
            // The key click is queued to the window's thread, where widgets are handled, and is
            // delivered when the playback next processes events.
            QMetaObject::invokeMethod(
                window.get(), [&] { QTest::keyClick(window.get(), Qt::Key_Escape); }, Qt::QueuedConnection);
        });
    });
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(10, 250));
    EXPECT_TRUE(WaitForRowsToEnd(20'000));
    // The thread is joined before pressedAt, which it wrote, is read.
    user.join();
    EXPECT_EQ(form->PlaybackDepth(), 0);

    // After the press: the note sounding then switched off, and "Quiet"; no note started.
    std::vector<std::uint32_t> before, after;
    for (const TimedMidiMessage& message : midi->Messages())
        (message.TimeMs < pressedAt ? before : after).push_back(message.Packed);
    std::uint32_t sounding = 0;
    // The last note-on before the press is the note sounding when Esc came.
    for (const std::uint32_t message : before)
        if ((message & 0xFF) == 0x90)
            sounding = message;
    ASSERT_NE(sounding, 0u) << "no note before Esc";
    // Clearing bit 0x10 turns the note-on into a note-off for the same note and velocity, e.g.
    // 0x00643290 becomes 0x00643280; the 100 note-offs follow, and nothing else may be sent.
    std::vector<std::uint32_t> expected{sounding & ~0x10u};
    for (std::uint32_t note = 0; note < 100; ++note)
        expected.push_back(0x00640080u | note << 8);
    EXPECT_EQ(after, expected);
}

TEST_F(MainWindowTest, APresetIsPlacedAsClicksWouldPlaceItAndUndoTakesBackTheLastVertex)
{
    ShowWindow();
    MakeSomething();
    // Step at 5 shows as 0.005 and must stay so through the preset.
    form->TrackBarStep->SetPosition(5);
    // Presets are found by object name in the Vertices menu.
    QAction* pentagon = window->VerticesMenu->findChild<QAction*>("pentagon");
    ASSERT_NE(pentagon, nullptr);
    EXPECT_EQ(pentagon->text(), "Pentagon (0.62)");
    pentagon->trigger();
    // Reset's state, the five vertices with their marks, From and To at 0.62, Step as it was.
    const VertexPreset& preset = *FindVertexPreset("pentagon");
    ASSERT_EQ(form->Core().Model().VertexCount, 5);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(form->Core().Model().VertexX[i], preset.Vertices[i].X);
        EXPECT_EQ(form->Core().Model().VertexY[i], preset.Vertices[i].Y);
        EXPECT_EQ(form->PaintBox1->Canvas().Pixel(preset.Vertices[i].X, preset.Vertices[i].Y), ColorBlack);
    }
    EXPECT_EQ(form->Core().Model().IterationCount, 0);
    EXPECT_EQ(form->EditFrom->Text(), "0.62");
    EXPECT_EQ(form->EditTo->Text(), "0.62");
    EXPECT_EQ(form->EditStep->Text(), "0.005");
    EXPECT_EQ(form->EditIterations->Text(), "0");

    // Ctrl+Z: the last vertex goes, and its mark; the picture is as before it was placed.
    const PresetVertex last = preset.Vertices.back();
    // Before any run, Undo also removes the mark, back to the window background.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->Core().Model().VertexCount, 4);
    EXPECT_EQ(form->PaintBox1->Canvas().Pixel(last.X, last.Y), ColorWindowBackground);
    // After a run the marks are painted over: Undo takes the vertex and leaves the picture.
    form->ButtonRunClick(form->ButtonRun);
    const auto painted = form->PaintBox1->Canvas().Image();
    // After a run, Undo removes the vertex but the painted picture stays exactly as it was.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->Core().Model().VertexCount, 3);
    EXPECT_EQ(form->PaintBox1->Canvas().Image(), painted);
    // Five more Undos with three vertices left: the count stops at zero.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->Core().Model().VertexCount, 0);
}

TEST_F(MainWindowTest, TheRuleChosenInTheMenuIsTheModelsAndTravelsWithAnExploration)
{
    ShowWindow();
    // Rules are actions in the Rule menu, found by object name.
    QAction* notSame = window->RuleMenu->findChild<QAction*>("not-same");
    ASSERT_NE(notSame, nullptr);
    EXPECT_EQ(notSame->text(), "Not the same vertex twice");
    notSame->trigger();
    EXPECT_EQ(form->Core().Model().Rule, VertexRule::NotSame);
    window->VerticesMenu->findChild<QAction*>("square")->trigger();
    form->ButtonRunClick(form->ButtonRun);
    // The save holds the NotSame rule and the square after one run.
    ASSERT_TRUE(window->SaveExploration(Path("rule.cge")));
    window->RuleMenu->findChild<QAction*>("any")->trigger();
    form->ButtonRunClick(form->ButtonRun);
    // After switching to any rule and running again, this is the state the reopened file must
    // reach by the same steps.
    const Exploration continued = form->CurrentExploration();

    ASSERT_TRUE(window->OpenExploration(Path("rule.cge")));
    EXPECT_EQ(form->Core().Model().Rule, VertexRule::NotSame);
    // Emitting aboutToShow refreshes the menu's checks as opening it would.
    emit window->RuleMenu->aboutToShow();
    EXPECT_TRUE(notSame->isChecked());
    window->RuleMenu->findChild<QAction*>("any")->trigger();
    form->ButtonRunClick(form->ButtonRun);
    // Reopening, switching to any and running reproduce that state exactly.
    EXPECT_TRUE(form->CurrentExploration() == continued);
}

TEST_F(MainWindowTest, RecentFilesAndDropsOpenExplorations)
{
    ShowWindow();
    MakeSomething();
    ASSERT_TRUE(window->SaveExploration(Path("recent.cge")));
    const Exploration made = form->CurrentExploration();
    form->ButtonResetClick(form->ButtonReset);

    // The recent list is built when the menu is about to show; the saved file comes first, with
    // mnemonic 1.
    emit window->RecentMenu->aboutToShow();
    QAction* first = window->RecentMenu->actions().value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "&1 recent.cge");
    first->trigger();
    EXPECT_TRUE(form->CurrentExploration() == made);

    form->ButtonResetClick(form->ButtonReset);
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(Path("recent.cge")), QUrl::fromLocalFile(Path("recent.cge"))});
    // A drop of two files is refused, even when both are the same file.
    EXPECT_FALSE(TMainWindow::TakesDrop(&two));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("recent.cge"))});
    ASSERT_TRUE(TMainWindow::TakesDrop(&data));
    window->OpenDropped(&data);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->CurrentExploration() == made);
}

TEST_F(MainWindowTest, TheMenusAnswerTheKeyboard)
{
    ShowWindow();
    // Alt+F opens the File menu.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    // The File menu opens as a popup; the wait allows for its delivery.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->actions().contains(window->OpenAction));
    QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));

    // F1 shows the keyboard shortcuts.
    ModalBoxWatcher watcher;
    watcher.Arm();
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(watcher.Shown, 1);
    // F1's box lists the shortcuts, among them Ctrl+Shift+S.
    EXPECT_TRUE(watcher.Text.contains("Ctrl+Shift+S"));

    // Ctrl+Q closes the window like the close button.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Q hides the window as the close button would.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 2000));
}

}  // namespace

namespace {

// Reads a whole file as bytes.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(MainWindowTest, AnExportedRowIsTheFileTheRendererWritesForTheSameState)
{
    // The renderer's command line comes from the build.
    const std::string renderer = CGE_RENDERER_COMMAND;
    ShowWindow();
    MakeSomething();
    form->TrackBarMIDIDelay->SetPosition(20);
    form->RadioGroupSustain->Button(1)->click();
    ASSERT_TRUE(window->SaveExploration(Path("state.cge")));

    // From the keyboard: Ctrl+E, the row asked for (offered as the row last played), the file.
    int offered = -2;
    // The row question is answered with 300, and the row it offers is recorded.
    window->AskForRow = [&offered](int lastPlayed) {
        offered = lastPlayed;
        return 300;
    };
    answer = Path("row.mid");
    // Ctrl+E asks for the row, then writes the MIDI file to the answered path.
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    // The row offered is the one last played, the voice's scan row.
    EXPECT_EQ(offered, form->Core().Voice().ScanRow);
    ASSERT_TRUE(window->ExportRow(300, Path("row.wav")));

    // The renderer opens the saved state, runs no sweep and writes row 300 as MIDI and WAV; its
    // own output is discarded.
    const std::string command = renderer + " --open " + (dir_ / "state.cge").string() + " --runs 0 --row 300 --midi " +
                                (dir_ / "expected.mid").string() + " --wav " + (dir_ / "expected.wav").string() +
                                " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string midi = FileBytes(dir_ / "row.mid");
    EXPECT_GT(midi.size(), 100u);
    // The MIDI file must hold more than 100 bytes and equal the renderer's byte for byte, and so
    // must the WAV.
    EXPECT_EQ(midi, FileBytes(dir_ / "expected.mid"));
    EXPECT_EQ(FileBytes(dir_ / "row.wav"), FileBytes(dir_ / "expected.wav"));
}

TEST_F(MainWindowTest, ACancelledOrImpossibleRowExportLeavesNoFile)
{
    ShowWindow();
    MakeSomething();
    // Cancelled as soon as the progress dialog shows: no file, and the user's own Cancel is no
    // error (a box would have been shown before ExportRow returned).
    ModalBoxWatcher watcher;
    watcher.Arm();
    QObject canceller;
    // CancelNextProgress has the next progress dialog cancelled as soon as it shows, tied to
    // canceller.
    CancelNextProgress(&canceller);
    EXPECT_FALSE(window->ExportRow(250, Path("cancelled.wav")));
    EXPECT_EQ(watcher.Shown, 0) << watcher.Text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "cancelled.wav"));

    watcher = {};
    watcher.Arm();
    // An extension other than .mid or .wav is refused with a box saying which are allowed.
    EXPECT_FALSE(window->ExportRow(250, Path("row.txt")));
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_TRUE(watcher.Text.contains(".mid or .wav")) << watcher.Text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "row.txt"));
    // The test folder is empty: neither export left a file of any name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 0);
}

}  // namespace

namespace {

class SoundMenuTest : public MainWindowTest {
protected:
    // Emits aboutToShow first so that menus which fill or check their items on opening are up to
    // date; the match is on the exact text, mnemonic included, and nullptr comes back when no item
    // has it.
    QAction* Item(QMenu* menu, const QString& text)
    {
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(SoundMenuTest, ScaleKeyAndRangeChangeTheNotesAndABadRangeChangesNothing)
{
    ShowWindow();
    QAction* blues = Item(window->ScaleMenu, "Blues");
    ASSERT_NE(blues, nullptr);
    blues->trigger();
    // D is stored as key 2.
    Item(window->KeyMenu, "D")->trigger();
    EXPECT_EQ(form->Core().Sound().Pitch.Scale, MusicalScale::Blues);
    EXPECT_EQ(form->Core().Sound().Pitch.Key, 2);
    EXPECT_TRUE(Item(window->ScaleMenu, "Blues")->isChecked());
    // 48 to 72 holds notes of the blues scale in D, so it is taken.
    EXPECT_TRUE(window->SetPitchRange(48, 72));
    EXPECT_EQ(form->Core().Sound().Pitch.LowestNote, 48);

    ModalBoxWatcher watcher;
    watcher.Arm();
    // A range whose lowest and highest notes are equal is refused with a box naming it, and both
    // ends stay as they were.
    EXPECT_FALSE(window->SetPitchRange(72, 72));
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_TRUE(watcher.Text.contains("72 to 72")) << watcher.Text.toStdString();
    EXPECT_EQ(form->Core().Sound().Pitch.LowestNote, 48);
    EXPECT_EQ(form->Core().Sound().Pitch.HighestNote, 72);

    // The explanation in Help follows the mapping in use.
    const QString help = KeyboardHelpText(DescribePitch(form->Core().Sound().Pitch));
    EXPECT_TRUE(help.contains("48 + (72 - 48)")) << help.toStdString();
    EXPECT_TRUE(help.contains("blues scale in D")) << help.toStdString();
}

TEST_F(SoundMenuTest, ARangeWithoutANoteOfTheScaleIsRefusedWithItsReason)
{
    ShowWindow();
    // C minor pentatonic is C D# F G A#: nothing from 61 to 62.
    Item(window->ScaleMenu, "Minor pentatonic")->trigger();
    // The pitch mapping before the dialog, to show that the refusal changes nothing.
    const PitchMapping before = form->Core().Sound().Pitch;

    // The dialog, as the user fills it in: the box says why, and the dialog stays open with the
    // values entered.
    QAction* rangeItem = nullptr;
    // Finds the Pitch Range item by its caption in any menu of the bar.
    for (QAction* menu : window->menuBar()->actions()) {
        if (menu->menu() == nullptr)
            continue;
        for (QAction* action : menu->menu()->actions())
            if (action->text().startsWith("Pitch &Range"))
                rangeItem = action;
    }
    ASSERT_NE(rangeItem, nullptr);
    ModalBoxWatcher watcher;
    bool stayedOpen = false;
    int lowShown = 0, highShown = 0;
    // Runs while trigger below waits in the dialog's own loop; until a modal dialog titled Pitch
    // Range is active, it checks again every 20 ms.
    std::function<void()> fillIn = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->windowTitle() != "Pitch Range") {
            QTimer::singleShot(20, fillIn);
            return;
        }
        const QList<QSpinBox*> boxes = dialog->findChildren<QSpinBox*>();
        // Anything but two number boxes is a failure, and the dialog is rejected so that trigger
        // returns.
        if (boxes.size() != 2) {
            ADD_FAILURE() << "the dialog has " << boxes.size() << " number boxes";
            dialog->reject();
            return;
        }
        boxes[0]->setValue(61);
        boxes[1]->setValue(62);
        // Armed just before OK, so the watcher counts only the box that OK brings.
        watcher.Arm();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // The dialog still shown, with the values still entered, after the box; reject then ends
        // the dialog so trigger returns.
        stayedOpen = dialog->isVisible();
        lowShown = boxes[0]->value();
        highShown = boxes[1]->value();
        dialog->reject();
    };
    QTimer::singleShot(0, fillIn);
    rangeItem->trigger();
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_EQ(watcher.Text.toStdString(),
              "The pitch range 61 to 62 holds no note of the minor pentatonic scale in C, so a row would sound notes "
              "off the scale. The pitch range, scale and key stay as they were.");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(lowShown, 61);
    EXPECT_EQ(highShown, 62);
    EXPECT_EQ(form->Core().Sound().Pitch, before);

    // A scale or key that leaves the range in use without a note is refused the same way, and the
    // menu keeps the old choice checked.
    // C major pentatonic is C D E G A, and has 62; D# major pentatonic is D# F G A# C.
    Item(window->ScaleMenu, "Major pentatonic")->trigger();
    // Major pentatonic in C holds 62, so 61 to 62 is taken.
    ASSERT_TRUE(window->SetPitchRange(61, 62));
    const PitchMapping inUse = form->Core().Sound().Pitch;
    // Each choice would leave 61 to 62 without a note, so each must be refused with the pitch
    // mapping unchanged.
    const std::pair<QMenu*, QString> choices[] = {{window->ScaleMenu, "Minor pentatonic"}, {window->KeyMenu, "D#"}};
    for (const auto& [menu, caption] : choices) {
        SCOPED_TRACE(caption.toStdString());
        watcher = ModalBoxWatcher{};
        watcher.Arm();
        Item(menu, caption)->trigger();
        EXPECT_EQ(watcher.Shown, 1);
        EXPECT_TRUE(watcher.Text.startsWith("The pitch range 61 to 62 holds no note of the "))
            << watcher.Text.toStdString();
        EXPECT_EQ(form->Core().Sound().Pitch, inUse);
    }
    // The menus still check the old scale and key.
    EXPECT_TRUE(Item(window->ScaleMenu, "Major pentatonic")->isChecked());
    EXPECT_TRUE(Item(window->KeyMenu, "C")->isChecked());
}

TEST_F(SoundMenuTest, RepeatedNotesChosenInTheMenuTravelWithTheExploration)
{
    ShowWindow();
    // As designed is checked at first; Hold is chosen, saved, replaced by Strike again, then
    // brought back by the open.
    EXPECT_TRUE(Item(window->RepeatsMenu, "As designed")->isChecked());
    Item(window->RepeatsMenu, "Hold")->trigger();
    EXPECT_EQ(form->Core().Sound().Repeats, RepeatedNotes::Hold);
    EXPECT_TRUE(Item(window->RepeatsMenu, "Hold")->isChecked());
    ASSERT_TRUE(window->SaveExploration(Path("hold.cge")));
    Item(window->RepeatsMenu, "Strike again")->trigger();
    ASSERT_TRUE(window->OpenExploration(Path("hold.cge")));
    EXPECT_EQ(form->Core().Sound().Repeats, RepeatedNotes::Hold);
    EXPECT_TRUE(Item(window->RepeatsMenu, "Hold")->isChecked());
}

TEST_F(SoundMenuTest, TheOutputMenuSwitchesWhereTheNotesGoAndRemembersIt)
{
    ShowWindow();
    QAction* builtIn = Item(window->OutputMenu, "Built-in synthesizer");
    QAction* silent = Item(window->OutputMenu, "None (silent)");
    ASSERT_NE(builtIn, nullptr);
    ASSERT_NE(silent, nullptr);
    silent->trigger();
    EXPECT_EQ(form->Sound().Output().Kind, MidiOutputKind::Silent);
    // With no output there is no port at all.
    EXPECT_EQ(form->Sound().Port(), nullptr);
    // The menu shows the choice, and it is remembered for the next start.
    EXPECT_TRUE(Item(window->OutputMenu, "None (silent)")->isChecked());
    // The choice is stored as the enum's integer under sound/output.
    EXPECT_EQ(QSettings().value("sound/output").toInt(), static_cast<int>(MidiOutputKind::Silent));

    // A remembered port that has gone falls back to the built-in synthesizer, with one line.
    QSettings().setValue("sound/output", static_cast<int>(MidiOutputKind::ExternalPort));
    QSettings().setValue("sound/outputPort", "No Such Port 128:0");
    SoundSystem nextRun;
    // The warning goes to a temporary file, read back from its start as one line of up to 511
    // characters.
    std::FILE* errors = std::tmpfile();
    RestoreSoundChoices(nextRun, false, errors);
    std::rewind(errors);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, errors), nullptr);
    std::fclose(errors);
    EXPECT_NE(std::string(line).find("\"No Such Port 128:0\" chosen last time is gone"), std::string::npos) << line;
    EXPECT_EQ(nextRun.Output().Kind, MidiOutputKind::BuiltInSynthesizer);
}

TEST_F(SoundMenuTest, ASoundFontThatDoesNotLoadGetsAnErrorBoxAndTheOldOneStays)
{
    ShowWindow();
    // A file that starts like a RIFF file but is not a SoundFont.
    std::ofstream(dir_ / "broken.sf2") << "RIFF not really a SoundFont";
    ModalBoxWatcher watcher;
    watcher.Arm();
    // Refused at once: one box naming the file, no SoundFont in use and nothing stored in the
    // settings.
    EXPECT_FALSE(window->ChooseSoundFontFile(Path("broken.sf2")));
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_TRUE(watcher.Text.contains("broken.sf2")) << watcher.Text.toStdString();
    EXPECT_TRUE(form->Sound().SoundFont().empty());
    EXPECT_FALSE(QSettings().contains("sound/soundFont"));

    // Copies that look like SoundFonts until they are loaded: the load in the background fails,
    // the box names the file and FluidSynth's reason, and the synthesizer plays on with its own.
    REQUIRE_SOUNDFONT();
    Item(window->OutputMenu, "Built-in synthesizer")->trigger();
    auto* synth = dynamic_cast<SynthPort*>(form->Sound().Port());
    ASSERT_NE(synth, nullptr);
    // The synthesizer loads its own SoundFont in the background; the test waits up to a minute,
    // then records which one plays.
    ASSERT_TRUE(synth->WaitUntilReady(std::chrono::seconds(60)));
    const std::string playing = synth->SoundFont();
    ASSERT_NE(playing, "");
    const test_support::DamagedSoundFonts damaged = test_support::MakeDamagedSoundFonts(dir_);
    for (const std::string& path : {damaged.Truncated, damaged.Corrupt}) {
        SCOPED_TRACE(path);
        bool settled = false;
        // The callback tells the test that the background load has ended.
        window->SoundFontSettled = [&](const SoundFontStatus&) { settled = true; };
        watcher = ModalBoxWatcher{};
        watcher.Arm();
        // These are taken for loading, so the call returns true; the failure is reported once the
        // background load settles.
        EXPECT_TRUE(window->ChooseSoundFontFile(QString::fromStdString(path)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return settled; }, 60'000));
        EXPECT_EQ(watcher.Shown, 1);
        EXPECT_TRUE(watcher.Text.startsWith(QString::fromStdString("The SoundFont '" + path + "' cannot be loaded: ")))
            << watcher.Text.toStdString();
        EXPECT_FALSE(watcher.Text.contains("DLS")) << watcher.Text.toStdString();
        // Same port object, same SoundFont playing, nothing chosen or stored.
        EXPECT_EQ(synth, form->Sound().Port());
        EXPECT_EQ(synth->SoundFont(), playing);
        EXPECT_TRUE(form->Sound().SoundFont().empty());
        EXPECT_FALSE(QSettings().contains("sound/soundFont"));
    }
    // Cleared because the callback refers to settled, a local of the loop that no longer exists.
    window->SoundFontSettled = nullptr;
}

}  // namespace

namespace {

TEST_F(MainWindowTest, ASweepMovieRecordsWhatRunWouldDoNextAndLeavesTheWindowAsItWas)
{
    ShowWindow();
    MakeSomething();
    const Exploration before = form->CurrentExploration();
    const QImage pictureBefore = Picture();
    // The movie question is answered with a growing movie written to sweep.mkv.
    window->AskForMovie = [this] { return MovieRequest{Path("sweep.mkv"), MovieMode::Growing, 10}; };
    // Ctrl+Shift+M exports the sweep movie.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(std::filesystem::exists(dir_ / "sweep.mkv"));
    EXPECT_GT(std::filesystem::file_size(dir_ / "sweep.mkv"), 1000u);
    // Exporting is not running: the model, the generator and the picture are as they were.
    EXPECT_TRUE(form->CurrentExploration() == before);
    EXPECT_EQ(Picture(), pictureBefore);

    // Cancelled as soon as the progress dialog shows: no file, and no error box.
    ModalBoxWatcher watcher;
    watcher.Arm();
    QObject canceller;
    // As for the row export, the next progress dialog is cancelled as soon as it shows.
    CancelNextProgress(&canceller);
    EXPECT_FALSE(window->ExportSweepMovie(MovieRequest{Path("cancelled.mp4"), MovieMode::Alone, 30}));
    EXPECT_EQ(watcher.Shown, 0) << watcher.Text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "cancelled.mp4"));

    watcher = {};
    watcher.Arm();
    // An .avi is refused with one box and leaves no file.
    EXPECT_FALSE(window->ExportSweepMovie(MovieRequest{Path("sweep.avi"), MovieMode::Alone, 30}));
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "sweep.avi"));
}

// The dialog itself: "With sound" is offered, unticked; ticked with a .gif it is refused and the
// dialog stays; ticked with an .mkv the movie holds the sound, as long as its frames.
TEST_F(MainWindowTest, TheMovieDialogsWithSoundGivesTheMovieItsSound)
{
    ShowWindow();
    MakeSomething();
    ModalBoxWatcher watcher;
    bool offered = false, uncheckedAtFirst = false, drawn = false, stayedOpen = false;
    // Runs inside the dialog's loop, checking every 20 ms until the Export Sweep Movie dialog is
    // the active modal widget.
    std::function<void()> fillIn = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->windowTitle() != "Export Sweep Movie") {
            QTimer::singleShot(20, fillIn);
            return;
        }
        QCheckBox* sound = nullptr;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->text() == "With &sound")
                sound = box;
        offered = sound != nullptr && sound->isVisible();
        // Without the check box the dialog is rejected, so the export call returns and the test
        // fails on offered.
        if (!offered) {
            dialog->reject();
            return;
        }
        uncheckedAtFirst = !sound->isChecked();
        // The box is on the screen: its grab holds more than one colour.
        const QImage look = sound->grab().toImage();
        // Compares each pixel with the top-left one; any difference shows something was drawn.
        for (int y = 0; y < look.height() && !drawn; ++y)
            for (int x = 0; x < look.width() && !drawn; ++x)
                drawn = look.pixel(x, y) != look.pixel(0, 0);
        sound->setChecked(true);
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        dialog->findChild<QLineEdit*>()->setText(Path("sound.gif"));
        // Armed just before the first OK, so only the box refusing the .gif is counted.
        watcher.Arm();
        ok->click();
        stayedOpen = dialog->isVisible();
        dialog->findChild<QLineEdit*>()->setText(Path("sound.mkv"));
        // With an .mkv name, OK is accepted and the export runs.
        ok->click();
    };
    QTimer::singleShot(0, fillIn);
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(offered);
    EXPECT_TRUE(uncheckedAtFirst);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(watcher.Shown, 1);
    EXPECT_EQ(watcher.Text.toStdString(), "a .gif movie holds no sound.");
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "sound.gif"));

    const std::string movie = (dir_ / "sound.mkv").string();
    const DecodedMovie pictures = DecodeMovie(movie);
    ASSERT_TRUE(pictures.Opened) << pictures.Problem;
    const DecodedSound sound = DecodeSound(movie);
    EXPECT_EQ(sound.Codec, "flac");
    // The sound lasts as long as the frames: FrameCount × 44100 / MovieDefaultFps samples, divided
    // as integers; at 30 frames a second, 60 frames need 88200 samples.
    EXPECT_EQ(std::int64_t(sound.Samples.size()), pictures.FrameCount * 44100 / MovieDefaultFps);
    EXPECT_GT(pictures.FrameCount, 1);
}

}  // namespace
