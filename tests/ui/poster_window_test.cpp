// File > Render Poster… in the real window under Xvfb: the dialog, the poster of the sliders' range
// (compared with the renderer's poster of the same cleared state), Cancel in the middle, and the
// refusals; the window's own state never changes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>

#include "exploration_file.h"
#include "explorer.h"
#include "main_window_fixture.h"
#include "modal_box_watcher.h"
#include "poster_dialog.h"
#include "poster_painter.h"
#include "poster_render_run.h"
#include "quiet_listener.h"

namespace {

PosterOrder Order(std::int32_t factor, std::int32_t quality, const char* scheme, const QString& path)
{
    PosterOrder order;
    order.Request.Factor = factor;
    order.Request.Quality = quality;
    order.Request.Scheme = scheme;
    order.Path = path;
    return order;
}

class PosterWindowTest : public MainWindowTest {
protected:
    // The triangle of MakeSomething, its sweep run, and the sliders then set to [from, to] by step.
    void MakeSomethingThenRange(int from, int to, int step)
    {
        ShowWindow();
        MakeSomething();
        form->TrackBarFrom->SetPosition(from);
        form->TrackBarTo->SetPosition(to);
        form->TrackBarStep->SetPosition(step);
    }

    // Everything of the window's that a poster must leave alone.
    struct WindowState {
        Exploration State;
        QString Picture;
        QString CurrentFile;
        bool operator==(const WindowState&) const = default;
    };
    WindowState Now() const
    {
        const QImage shown = OnScreen();
        return {form->CurrentExploration(),
                QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char*>(shown.constBits()), qsizetype(shown.sizeInBytes()))
                        .toBase64()),
                window->windowTitle()};
    }

    std::vector<std::filesystem::path> FilesInFolder() const
    {
        return {std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()};
    }

    bool WaitForPosterToEnd()
    {
        return QTest::qWaitFor([this] { return window->PosterRun() == nullptr; }, 90'000);
    }

    // The state a poster of `current` counts from, made as a user would: Reset, the same vertices
    // placed again, and the point put back where it was.
    static Exploration ClearedAsReset(const Exploration& current)
    {
        Explorer cleared(current);
        cleared.Reset();
        for (std::int32_t v = 0; v < current.Model.VertexCount; ++v)
            cleared.Place(current.Model.VertexX[std::size_t(v)], current.Model.VertexY[std::size_t(v)]);
        Exploration state = cleared.State();
        state.Model.WalkX = current.Model.WalkX;
        state.Model.WalkY = current.Model.WalkY;
        return state;
    }
};

TEST_F(PosterWindowTest, TheMenuItemOpensTheDialogWhichRefusesAPosterOverTheMemoryLimit)
{
    MakeSomethingThenRange(48, 48, 20);
    form->RadioGroupColor->Button(0)->click();
    const std::string scheme = form->Core().Model().ColorScheme;
    const WindowState before = Now();
    window->PosterMemoryLimit = 20'000'000;  // a poster of 1000 x 1000 fits, one of 2000 x 2000 does not

    bool checked = false;
    ModalBoxWatcher refusal;
    QTimer::singleShot(50, window.get(), [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Render Poster"));
        auto* size = dialog->findChild<QComboBox*>(QStringLiteral("PosterSize"));
        auto* schemes = dialog->findChild<QComboBox*>(QStringLiteral("PosterScheme"));
        auto* sixteen = dialog->findChild<QCheckBox*>(QStringLiteral("PosterSixteenBits"));
        auto* quality = dialog->findChild<QSpinBox*>(QStringLiteral("PosterQuality"));
        auto* memory = dialog->findChild<QLabel*>(QStringLiteral("PosterMemory"));
        ASSERT_TRUE(size && schemes && sixteen && quality && memory);
        EXPECT_EQ(size->count(), 4);
        EXPECT_EQ(size->itemText(3), QStringLiteral("8000 x 8000 (16 times the picture)"));
        EXPECT_EQ(quality->minimum(), 1);
        EXPECT_EQ(quality->maximum(), 64);
        // The window's scheme first; every scheme offered is one the painter paints, and 16 bits
        // only for those it paints so.
        EXPECT_EQ(schemes->currentData().toString().toStdString(), scheme);
        for (int i = 0; i < schemes->count(); ++i) {
            schemes->setCurrentIndex(i);
            const std::string key = schemes->currentData().toString().toStdString();
            EXPECT_EQ(PosterPainter::Refusal(key), "") << key;
            EXPECT_EQ(sixteen->isEnabled(), PosterPainter::Refusal(key, true).empty()) << key;
        }
        // The schemes by vertex keep colour sums too: six times the counts.
        schemes->setCurrentIndex(schemes->findData(QStringLiteral("By Vertex")));
        EXPECT_TRUE(memory->text().startsWith(QStringLiteral("27 MiB needed"))) << memory->text().toStdString();
        schemes->setCurrentIndex(schemes->findData(QString::fromStdString(scheme)));
        EXPECT_TRUE(memory->text().startsWith(QStringLiteral("12 MiB needed"))) << memory->text().toStdString();
        size->setCurrentIndex(1);
        EXPECT_TRUE(memory->text().startsWith(QStringLiteral("31 MiB needed"))) << memory->text().toStdString();
        if (!qEnvironmentVariableIsEmpty("CGE_POSTER_DIALOG_SHOT"))
            dialog->grab().save(qEnvironmentVariable("CGE_POSTER_DIALOG_SHOT"));
        // Render: refused with a box, and the dialog stays up.
        refusal.Arm();
        auto* render = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(render->text(), QStringLiteral("&Render"));
        render->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return refusal.Shown == 1; }, 20'000));
        EXPECT_TRUE(dialog->isVisible());
        checked = true;
        dialog->reject();
    });
    // From the keyboard, as the menu's mnemonics give it.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    QTest::keyClick(window->FileMenu, Qt::Key_T);
    EXPECT_TRUE(QTest::qWaitFor([&] { return checked; }, 20'000));
    EXPECT_TRUE(refusal.Text.contains(QStringLiteral("A poster of 2000 x 2000 needs 31 MiB of memory")))
        << refusal.Text.toStdString();
    EXPECT_EQ(window->PosterRun(), nullptr);
    EXPECT_TRUE(FilesInFolder().empty());
    EXPECT_TRUE(Now() == before);
}

TEST_F(PosterWindowTest, ThePosterIsTheRenderersPosterOfARunFromAClearedPicture)
{
    const std::string renderer = CGE_RENDERER_COMMAND;
    MakeSomethingThenRange(48, 48, 20);
    const WindowState before = Now();
    const Exploration cleared = ClearedAsReset(before.State);

    {
        std::ofstream out(dir_ / "cleared.cge", std::ios::binary);
        out << WriteExploration(cleared);
    }
    // The window's poster and the renderer's of the same cleared state, pixel for pixel, in a scheme
    // by count and in one by vertex (which keeps colour sums).
    for (const char* scheme : {"Log Blue to Red", "By Vertex"}) {
        SCOPED_TRACE(scheme);
        const PosterOrder order = Order(2, 2, scheme, Path("window.png"));
        ASSERT_TRUE(window->RenderPoster(order));
        ASSERT_TRUE(WaitForPosterToEnd());
        EXPECT_TRUE(Now() == before);
        EXPECT_EQ(form->LastAnnouncement(), QStringLiteral("Poster written to ") + order.Path);

        const std::string run = renderer + " --open " + (dir_ / "cleared.cge").string() +
                                " --quality 2 --poster 2 --scheme \"" + std::string(scheme) + "\" --png " +
                                (dir_ / "tool.png").string() + " --grid " + (dir_ / "tool.grid").string() +
                                " >/dev/null";
        ASSERT_EQ(std::system(run.c_str()), 0) << run;
        const QImage windowPoster(order.Path), toolPoster(Path("tool.png"));
        ASSERT_EQ(windowPoster.size(), QSize(1000, 1000));
        EXPECT_TRUE(windowPoster.convertToFormat(QImage::Format_RGB32) ==
                    toolPoster.convertToFormat(QImage::Format_RGB32));
    }

    // Its 2 x 2 blocks add up to the grid a Run gives from the cleared state, at the same quality.
    std::ifstream in(dir_ / "tool.grid", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bytes.size(), std::size_t(1000 * 1000 * 4));
    const auto* counts = reinterpret_cast<const std::int32_t*>(bytes.data());
    Explorer other(cleared);
    test_support::QuietListener quiet;
    other.RunAtQuality(quiet, 2, nullptr);
    std::int64_t differing = 0, hits = 0;
    for (int x = 0; x < PictureSize; ++x)
        for (int y = 0; y < PictureSize; ++y) {
            const auto at = [&](int px, int py) { return counts[std::size_t(px) * 1000 + std::size_t(py)]; };
            const std::int64_t block =
                at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
            differing += block != other.Model().Cell(x, y);
            hits += block;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(hits, 100'000);
}

TEST_F(PosterWindowTest, CancelInTheMiddleLeavesNoFileAndTheWindowAsItWas)
{
    // 180 passes of 6.4 million iterations: many seconds, unless Cancel stops it.
    MakeSomethingThenRange(10, 100, 5);
    const WindowState before = Now();
    ASSERT_TRUE(window->RenderPoster(Order(4, 64, "Blue to Red", Path("poster.png"))));
    PosterRender* run = window->PosterRun();
    ASSERT_NE(run, nullptr);
    const std::int64_t passes = run->Passes();
    ASSERT_GT(passes, 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->PassesDone() >= 1; }, 60'000));
    // The window is not held by the progress: no modal dialog, and its menus still open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->RenderPosterAction->isEnabled());
    QProgressDialog* progress = run->Progress();
    ASSERT_TRUE(progress->isVisible());
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The sweep stops at the end of its pass: read as the work ends, before the run goes.
    std::int64_t done = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (window->PosterRun() != nullptr)
                done = run->PassesDone();
            return window->PosterRun() == nullptr;
        },
        90'000));
    EXPECT_LT(done, passes);
    EXPECT_TRUE(FilesInFolder().empty());
    EXPECT_TRUE(Now() == before);
    EXPECT_TRUE(window->RenderPosterAction->isEnabled());
}

TEST_F(PosterWindowTest, ARefusedPosterStartsNothingAndChangesNothing)
{
    struct Case {
        const char* Name;
        std::uint64_t MemoryLimit;
        const char* Target;
        const char* Says;
    };
    const Case cases[] = {
        {"over the memory limit", 1'000'000, "poster.png", "needs 12 MiB of memory, more than the limit"},
        {"a folder as target", std::uint64_t(1) << 40, "folder.png", "folder.png"},
    };
    MakeSomethingThenRange(48, 48, 20);
    std::filesystem::create_directory(dir_ / "folder.png");
    const WindowState before = Now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        window->PosterMemoryLimit = c.MemoryLimit;
        ModalBoxWatcher box;
        box.Arm();
        EXPECT_FALSE(window->RenderPoster(Order(2, 1, "Blue to Red", Path(c.Target))));
        EXPECT_EQ(box.Shown, 1);
        EXPECT_TRUE(box.Text.contains(QString::fromUtf8(c.Says))) << box.Text.toStdString();
        EXPECT_EQ(window->PosterRun(), nullptr);
        ASSERT_EQ(FilesInFolder().size(), 1u);
        EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder.png"));
        EXPECT_TRUE(std::filesystem::is_empty(dir_ / "folder.png"));
        EXPECT_TRUE(Now() == before);
    }
}

TEST_F(PosterWindowTest, AFileThatCannotBeWrittenEndsWithABoxSayingSo)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    MakeSomethingThenRange(48, 48, 20);
    const WindowState before = Now();
    ModalBoxWatcher box;
    box.Arm();
    ASSERT_TRUE(window->RenderPoster(Order(2, 1, "Blue to Red", QStringLiteral("/dev/full"))));
    ASSERT_TRUE(WaitForPosterToEnd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.Shown == 1; }, 20'000));
    EXPECT_EQ(box.Icon, QMessageBox::Critical);
    EXPECT_TRUE(box.Text.contains(QStringLiteral("/dev/full"))) << box.Text.toStdString();
    EXPECT_TRUE(Now() == before);
    EXPECT_TRUE(window->RenderPosterAction->isEnabled());
}

TEST_F(PosterWindowTest, ClosingTheWindowAbandonsThePosterLeavingNoFile)
{
    MakeSomethingThenRange(10, 100, 5);
    ASSERT_TRUE(window->RenderPoster(Order(2, 64, "Blue to Red", Path("poster.png"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PosterRun() && window->PosterRun()->PassesDone() >= 1; }, 60'000));
    window->close();
    EXPECT_EQ(window->PosterRun(), nullptr);
    EXPECT_TRUE(FilesInFolder().empty());
}

}  // namespace
