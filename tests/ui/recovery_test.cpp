// Nothing is lost on close: what has changed since the last save or open is kept for recovery on
// close and every few minutes, the next start offers it in the File menu with its time without
// restoring anything by itself, and the recovered exploration runs on bit for bit.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "exploration_file.h"
#include "main_window_fixture.h"
#include "modal_box_watcher.h"
#include "slider_scales.h"

namespace {

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RecoveryTest : public MainWindowTest {
protected:
    // What the recovery file holds; null when there is none or it cannot be read.
    static std::unique_ptr<Exploration> Kept() { return LoadExplorationFile(RecoveryFile().string()).Value; }
    static bool KeptFileExists() { return std::filesystem::exists(RecoveryFile()); }

    static QDateTime KeptAt() { return QFileInfo(QString::fromStdString(RecoveryFile().string())).lastModified(); }
    static void SetKeptAt(const QDateTime& time)
    {
        QFile file(QString::fromStdString(RecoveryFile().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // The File menu's recover item as the menu is about to show, or null while it is hidden.
    QAction* RecoverItem() const
    {
        emit window->FileMenu->aboutToShow();
        return window->RecoverAction->isVisible() ? window->RecoverAction : nullptr;
    }

    // Lets the periodic keeping run a few more times, at a test's pace rather than every two
    // minutes, and waits for what it writes.
    void LetKeepingRun()
    {
        QTimer* timer = window->RecoveryTimer;
        const int interval = timer->interval();
        QSignalSpy ticks(timer, &QTimer::timeout);
        timer->setInterval(5);
        // The spy hears each tick after the keeping that the tick started.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 20000));
        timer->setInterval(interval);
        // The File menu waits for a write under way, to know whether the file is this session's.
        emit window->FileMenu->aboutToShow();
    }

    void PlaceVertex(int x, int y) { QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(x, y)); }
};

TEST_F(RecoveryTest, ACloseAsksNothingAndKeepsWhatHasChangedSinceTheStartSaveOrOpen)
{
    ShowWindow();
    MakeSomething();
    ASSERT_TRUE(window->SaveExploration(Path("saved.cge")));
    const struct {
        const char* Name;
        std::function<void()> Do;
        bool Kept;
    } cases[] = {
        {"nothing done", [] {}, false},
        {"a vertex placed", [this] { PlaceVertex(100, 100); }, true},
        {"a slider moved", [this] { form->TrackBarTo->SetPosition(150); }, true},
        {"a slider moved and moved back",
         [this] {
             form->TrackBarTo->SetPosition(150);
             form->TrackBarTo->SetPosition(DistanceToSlider.Initial);
         },
         false},
        {"a saved exploration opened", [this] { window->OpenExploration(Path("saved.cge")); }, false},
        {"a saved exploration opened and run on",
         [this] {
             window->OpenExploration(Path("saved.cge"));
             form->ButtonRunClick(form->ButtonRun);
         },
         true},
        {"a saved exploration run on and saved",
         [this] {
             window->OpenExploration(Path("saved.cge"));
             form->ButtonRunClick(form->ButtonRun);
             window->SaveExploration(Path("again.cge"));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartNewSession();
        c.Do();
        const Exploration atClose = form->CurrentExploration();
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        const std::unique_ptr<Exploration> kept = Kept();
        EXPECT_EQ(kept != nullptr, c.Kept);
        if (kept) {
            EXPECT_TRUE(*kept == atClose);
        }
        std::filesystem::remove(RecoveryFile());
    }
}

TEST_F(RecoveryTest, TheNextStartOffersTheClosedExplorationWithItsTimeAndItRunsOnBitForBit)
{
    ShowWindow();
    const Exploration atLoad = form->CurrentExploration();
    const QImage pictureAtLoad = Picture();
    EXPECT_EQ(RecoverItem(), nullptr);
    MakeSomething();
    const Exploration made = form->CurrentExploration();
    const QImage madePicture = Picture();
    ASSERT_TRUE(window->close());

    // What the next Run would have given had the program not been closed.
    form->ButtonRunClick(form->ButtonRun);
    const Exploration continued = form->CurrentExploration();
    const QString iterationsShown = form->EditIterations->Text();
    const QImage continuedPicture = Picture();
    SetKeptAt(QDateTime(QDate(2026, 12, 17), QTime(18, 2)));

    StartNewSession();
    // Nothing comes back by itself.
    EXPECT_TRUE(form->CurrentExploration() == atLoad);
    EXPECT_EQ(Picture(), pictureAtLoad);

    // Alt+F, U.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(popup, window->FileMenu);
    EXPECT_TRUE(window->RecoverAction->isVisible());
    EXPECT_EQ(window->RecoverAction->text(), "Recover &Unsaved Exploration (17 Dec 18:02)");
    QTest::keyClick(popup, Qt::Key_U);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
    EXPECT_TRUE(form->CurrentExploration() == made);
    EXPECT_EQ(Picture(), madePicture);

    form->ButtonRunClick(form->ButtonRun);
    EXPECT_TRUE(form->CurrentExploration() == continued);
    EXPECT_EQ(form->EditIterations->Text(), iterationsShown);
    EXPECT_EQ(Picture(), continuedPicture);
    // The file now holds this session's own work, which there is nothing to recover from.
    EXPECT_EQ(RecoverItem(), nullptr);
}

TEST_F(RecoveryTest, ChangesAreKeptEveryTwoMinutesAndSavingOrOpeningClearsWhatWasKept)
{
    ShowWindow();
    EXPECT_EQ(std::chrono::milliseconds(window->RecoveryTimer->interval()), std::chrono::minutes(2));
    EXPECT_TRUE(window->RecoveryTimer->isActive());
    LetKeepingRun();
    EXPECT_FALSE(KeptFileExists()) << "an unchanged start is kept";

    MakeSomething();
    ASSERT_TRUE(window->SaveExploration(Path("work.cge")));
    const struct {
        const char* Name;
        std::function<bool()> Do;
    } cases[] = {
        {"Save Exploration", [this] { return window->SaveExploration(Path("work.cge")); }},
        {"Save Picture", [this] { return window->SavePicture(Path("work.png")); }},
        {"Open Exploration", [this] { return window->OpenExploration(Path("work.cge")); }},
    };
    int x = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PlaceVertex(x += 10, 200);
        form->ButtonRunClick(form->ButtonRun);
        LetKeepingRun();
        const std::unique_ptr<Exploration> kept = Kept();
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(*kept == form->CurrentExploration());

        ASSERT_TRUE(c.Do());
        EXPECT_FALSE(KeptFileExists());
        // Unchanged since, so not kept again.
        LetKeepingRun();
        EXPECT_FALSE(KeptFileExists());
    }
}

TEST_F(RecoveryTest, AnEarlierSessionsWorkStaysOnOfferUntilRecoveredAndARecoveredExplorationIsKeptWhenItChanges)
{
    ShowWindow();
    MakeSomething();
    ASSERT_TRUE(window->SaveExploration(Path("work.cge")));
    form->ButtonRunClick(form->ButtonRun);
    const Exploration unsaved = form->CurrentExploration();
    ASSERT_TRUE(window->close());

    StartNewSession();
    ASSERT_NE(RecoverItem(), nullptr);
    // Opening a file replaces the window's state, not the unsaved work of the earlier session.
    ASSERT_TRUE(window->OpenExploration(Path("work.cge")));
    ASSERT_NE(RecoverItem(), nullptr);
    ASSERT_TRUE(window->RecoverExploration());
    EXPECT_TRUE(form->CurrentExploration() == unsaved);

    // Recovered and left as it is: the file stays as it was, through the keeping and the close,
    // and is on offer again at the next start.
    const QDateTime longAgo(QDate(2026, 1, 2), QTime(3, 4));
    SetKeptAt(longAgo);
    LetKeepingRun();
    ASSERT_TRUE(window->close());
    EXPECT_EQ(KeptAt(), longAgo);
    StartNewSession();
    ASSERT_NE(RecoverItem(), nullptr);
    ASSERT_TRUE(window->RecoverExploration());

    // Changed, it is kept again.
    form->ButtonRunClick(form->ButtonRun);
    LetKeepingRun();
    const std::unique_ptr<Exploration> kept = Kept();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(*kept == form->CurrentExploration());
    EXPECT_FALSE(*kept == unsaved);
}

TEST_F(RecoveryTest, ADamagedRecoveryFileIsReportedLikeAnyBadFileAndNothingChangesOrGoes)
{
    ShowWindow();
    MakeSomething();
    ASSERT_TRUE(window->SaveExploration(Path("good.cge")));
    const std::string good = FileBytes(dir_ / "good.cge");
    const struct {
        const char* Name;
        std::string Content;
    } cases[] = {
        {"not an exploration", "hello"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"empty", ""},
    };
    const std::filesystem::path neighbour = RecoveryFile().parent_path() / "notes.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::create_directories(RecoveryFile().parent_path());
        std::ofstream(RecoveryFile(), std::ios::binary) << c.Content;
        std::ofstream(neighbour) << "the user's";
        StartNewSession();
        const Exploration before = form->CurrentExploration();
        const QImage pictureBefore = Picture();
        QAction* item = RecoverItem();
        ASSERT_NE(item, nullptr);

        ModalBoxWatcher watcher;
        watcher.Arm();
        item->trigger();
        EXPECT_EQ(watcher.Shown, 1);
        EXPECT_EQ(watcher.Icon, QMessageBox::Critical);
        EXPECT_TRUE(watcher.Text.contains("recovery.cge")) << watcher.Text.toStdString();
        EXPECT_TRUE(form->CurrentExploration() == before);
        EXPECT_EQ(Picture(), pictureBefore);
        EXPECT_EQ(FileBytes(RecoveryFile()), c.Content);
        EXPECT_TRUE(std::filesystem::exists(neighbour));
    }
    std::filesystem::remove(neighbour);
}

TEST_F(RecoveryTest, AKeepingThatCannotBeWrittenHoldsUpNothingAndIsTriedAgain)
{
    // The folder the file goes in is a file.
    const std::filesystem::path folder = RecoveryFile().parent_path();
    const auto block = [&] {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder.parent_path());
        std::ofstream(folder) << "in the way";
    };
    block();
    ShowWindow();
    MakeSomething();
    LetKeepingRun();
    EXPECT_EQ(FileBytes(folder), "in the way");

    // Nothing has changed since, but what could not be kept is kept once it can be.
    std::filesystem::remove(folder);
    LetKeepingRun();
    const std::unique_ptr<Exploration> kept = Kept();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(*kept == form->CurrentExploration());

    block();
    form->ButtonRunClick(form->ButtonRun);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(FileBytes(folder), "in the way");
    std::filesystem::remove(folder);
}

}  // namespace
