// The schemes that colour each hit by its vertex, as the window offers them: chosen from the View
// menu beside the colour radio group, coloured in Vertices > Vertex Colours…, and seen on the
// screen, in the keyboard read-out and in the picture's description.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "image_sink.h"
#include "main_window_fixture.h"
#include "picture_painter.h"
#include "vertex_colours_dialog.h"

namespace {

// The first pixel that differs, for a readable failure.
std::string FirstDifference(const std::array<TColor, CellCount>& shown, const std::array<TColor, CellCount>& painted)
{
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != painted[i])
            return "pixel " + std::to_string(i % PictureSize) + ", " + std::to_string(i / PictureSize) + ": shown " +
                   std::to_string(shown[i]) + ", painted " + std::to_string(painted[i]);
    return "none";
}

class VertexColoursTest : public MainWindowTest {
protected:
    // The triangle, one pass at 0.50: each vertex's copy of the triangle apart from the others'.
    void RunTriangle()
    {
        for (auto [x, y] : {std::pair{20, 480}, {480, 480}, {250, 20}})
            QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(x, y));
        form->TrackBarFrom->SetPosition(50);
        form->TrackBarTo->SetPosition(50);
        form->ButtonRunClick(form->ButtonRun);
    }

    // Does `step` with the Vertex Colours dialog open, then closes it as the user would.
    void WithColoursDialog(std::function<void(VertexColoursDialog&)> step)
    {
        bool done = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = dynamic_cast<VertexColoursDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            step(*dialog);
            dialog->accept();
            done = true;
        });
        window->VertexColoursAction->trigger();
        ASSERT_TRUE(done);
    }

    // Sets the colour of `slot` through the real colour dialog.
    static void ChooseInColourDialog(VertexColoursDialog& dialog, int slot, QColor colour)
    {
        QTimer::singleShot(0, &dialog, [colour] {
            auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            chooser->setCurrentColor(colour);
            chooser->accept();
        });
        dialog.ChangeColour(slot);
    }

    std::array<TColor, CellCount> Painted(const std::string& scheme) const
    {
        ImageSink sink;
        const Explorer& core = form->Core();
        PaintPicture(core.Model(), core.Credits(), core.Palette(), scheme, sink);
        return sink.Image();
    }

    // Row by row, as ImageSink holds its pixels.
    static std::array<TColor, CellCount> Shown(const QImage& grab)
    {
        std::array<TColor, CellCount> pixels{};
        for (int x = 0; x < PictureSize; ++x)
            for (int y = 0; y < PictureSize; ++y) {
                const QRgb rgb = grab.pixel(x, y);
                pixels[std::size_t(y * PictureSize + x)] =
                    RgbColor(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)), std::uint8_t(qBlue(rgb)));
            }
        return pixels;
    }
};

TEST_F(VertexColoursTest, ThreePureColoursShowInTheirVerticesCellsOnTheScreen)
{
    ShowWindow();
    RunTriangle();
    const QColor pure[] = {Qt::red, Qt::green, Qt::blue};
    WithColoursDialog([&](VertexColoursDialog& dialog) {
        ASSERT_EQ(dialog.Vertices()->count(), 3);
        for (int slot = 0; slot < 3; ++slot)
            ChooseInColourDialog(dialog, slot, pure[slot]);
    });
    window->VertexSchemeActions[0]->trigger();
    EXPECT_EQ(form->Core().Model().ColorScheme, "By Vertex");
    EXPECT_EQ(form->RadioGroupColor->ItemIndex(), -1);
    for (int i = 0; i < form->RadioGroupColor->Count(); ++i)
        EXPECT_FALSE(form->RadioGroupColor->Button(i)->isChecked()) << "item " << i;

    // Every pixel whose hits all came from one vertex shows that vertex's hue, nothing of the
    // other two channels; pixels without hits are black.
    const std::array<TColor, CellCount> shown = Shown(Picture());
    const VertexCredits& credits = form->Core().Credits();
    const TChaosModel& model = form->Core().Model();
    int single = 0;
    for (int x = 1; x < PictureSize - 1; ++x)
        for (int y = 1; y < PictureSize - 1; ++y) {
            const std::int32_t cell = x * PictureSize + y;
            const TColor pixel = shown[std::size_t(y * PictureSize + x)];
            if (model.Cell(x, y) == 0) {
                ASSERT_EQ(pixel, ColorBlack) << x << ", " << y;
                continue;
            }
            int only = -1;
            for (int v = 0; v < 3; ++v)
                if (credits.Credit(v, cell) == std::uint32_t(model.Cell(x, y)))
                    only = v;
            if (only < 0)
                continue;
            ++single;
            const std::uint8_t channels[] = {RedOf(pixel), GreenOf(pixel), BlueOf(pixel)};
            for (int c = 0; c < 3; ++c)
                if (c == only)
                    ASSERT_GT(channels[c], 0) << x << ", " << y;
                else
                    ASSERT_EQ(channels[c], 0) << x << ", " << y;
        }
    EXPECT_GT(single, 10000);
    EXPECT_EQ(FirstDifference(shown, Painted("By Vertex")), "none");

    // A radio item returns to the eleven schemes.
    form->RadioGroupColor->Button(3)->click();
    EXPECT_EQ(form->RadioGroupColor->ItemIndex(), 3);
    EXPECT_EQ(form->Core().Model().ColorScheme, "White to Black");
    EXPECT_EQ(FirstDifference(Shown(Picture()), Painted("White to Black")), "none");
    QMenu* view = qobject_cast<QMenu*>(window->VertexSchemeActions[0]->parent());
    ASSERT_NE(view, nullptr);
    emit view->aboutToShow();
    for (QAction* action : window->VertexSchemeActions)
        EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
}

TEST_F(VertexColoursTest, APaletteChosenInTheDialogRepaintsThePictureWhileItIsOpen)
{
    ShowWindow();
    RunTriangle();
    window->VertexSchemeActions[1]->trigger();
    EXPECT_EQ(form->Core().Model().ColorScheme, "By Vertex, Linear");
    const auto before = Shown(Picture());
    WithColoursDialog([&](VertexColoursDialog& dialog) {
        const int rainbow = dialog.Palettes()->findText("rainbow");
        ASSERT_GT(rainbow, 0);
        dialog.Palettes()->setCurrentIndex(rainbow);
        emit dialog.Palettes()->activated(rainbow);
        EXPECT_EQ(FirstDifference(Shown(Picture()), Painted("By Vertex, Linear")), "none");
    });
    EXPECT_EQ(form->Core().Palette(), RainbowPalette());
    EXPECT_NE(Shown(Picture()), before);

    // A cancelled colour dialog changes nothing.
    WithColoursDialog([&](VertexColoursDialog& dialog) {
        QTimer::singleShot(0, &dialog, [] {
            auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            chooser->reject();
        });
        dialog.ChangeColour(1);
    });
    EXPECT_EQ(form->Core().Palette(), RainbowPalette());
}

TEST_F(VertexColoursTest, TheReadOutNamesTheVertexAndTheDescriptionTheColouring)
{
    ShowWindow();
    RunTriangle();
    window->VertexSchemeActions[0]->trigger();
    form->ButtonRun->setFocus();
    form->ToggleKeyboardExploration();
    // Along row 250 to the first pixel hit, as the cursor keys go.
    const TChaosModel& model = form->Core().Model();
    int x = 250;
    while (x < PictureSize && model.Cell(x, 250) == 0) {
        QTest::keyClick(form->PaintBox1, Qt::Key_Right);
        ++x;
    }
    ASSERT_LT(x, PictureSize);
    const std::int32_t vertex = form->Core().MostCreditedVertex(x, 250);
    ASSERT_GE(vertex, 0);
    EXPECT_TRUE(form->CursorReadOut().endsWith(QStringLiteral(", mostly vertex %1").arg(vertex + 1)))
        << form->CursorReadOut().toStdString();
    EXPECT_TRUE(form->PictureDescription().contains("the colour of the vertex it jumped toward"));
    EXPECT_FALSE(form->PictureDescription().contains("grey"));

    // Hits from before credits were kept (an older file's) are grey, and the description says so.
    Exploration older = form->CurrentExploration();
    older.Credits.Clear();
    form->ShowExploration(older);
    EXPECT_EQ(form->RadioGroupColor->ItemIndex(), -1);
    EXPECT_TRUE(form->PictureDescription().contains("grey"));
    const TColor pixel = Shown(Picture())[std::size_t(250 * PictureSize + x)];
    EXPECT_GT(RedOf(pixel), 0);
    EXPECT_EQ(RedOf(pixel), GreenOf(pixel));
    EXPECT_EQ(GreenOf(pixel), BlueOf(pixel));
}

}  // namespace
