// View > Show Vertices: a ring over each vertex on the screen, on every colour scheme, never in the
// picture itself; remembered between runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QAction>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include "chaos_model.h"
#include "main_window.h"
#include "window_fixture.h"

namespace {

class VertexRingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        window = std::make_unique<TMainWindow>(program_.Sound());
        form = window->Form();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        QSettings().clear();
    }

    // As if the program had ended and been started again: its sound closed, a new window.
    void StartAgain()
    {
        window.reset();
        program_.NewSound();
        window = std::make_unique<TMainWindow>(program_.Sound());
        form = window->Form();
    }

    QImage Screen() const { return form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The pixels of `image` within the ring's reach of (x, y) that are pure white, and pure black.
    static std::pair<int, int> WhiteAndBlackAround(const QImage& image, QPoint at)
    {
        int white = 0, black = 0;
        for (int y = at.y() - 8; y <= at.y() + 8; ++y)
            for (int x = at.x() - 8; x <= at.x() + 8; ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                white += pixel == 0xFFFFFF;
                black += pixel == 0;
            }
        return {white, black};
    }

    // How many pixels within the ring's reach of `at` differ between `a` and `b`.
    static int ChangedAround(const QImage& a, const QImage& b, QPoint at)
    {
        int changed = 0;
        for (int y = at.y() - 8; y <= at.y() + 8; ++y)
            for (int x = at.x() - 8; x <= at.x() + 8; ++x)
                changed += a.pixel(x, y) != b.pixel(x, y);
        return changed;
    }

    // Whether `a` and `b` differ anywhere but within the ring's reach of the vertices.
    static bool DifferOutsideRings(const QImage& a, const QImage& b, const std::vector<QPoint>& vertices)
    {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                bool nearVertex = false;
                for (const QPoint& v : vertices)
                    nearVertex = nearVertex || (std::abs(x - v.x()) <= 8 && std::abs(y - v.y()) <= 8);
                if (!nearVertex && a.pixel(x, y) != b.pixel(x, y))
                    return true;
            }
        return false;
    }

    ProgramAtLoad program_;
    std::unique_ptr<TMainWindow> window;
    TForm1* form = nullptr;
};

TEST_F(VertexRingsTest, RingsShowOverEveryVertexOnEverySchemeAndNeverEnterThePicture)
{
    const std::vector<QPoint> vertices = {{100, 100}, {400, 120}, {250, 400}};
    for (const QPoint& v : vertices)
        QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, v);
    form->ButtonRunClick(form->ButtonRun);
    ASSERT_FALSE(window->ShowVerticesAction->isChecked()) << "off by default";

    for (int scheme = 0; scheme < form->RadioGroupColor->Count(); ++scheme) {
        SCOPED_TRACE(form->RadioGroupColor->Button(scheme)->text().toStdString());
        form->RadioGroupColor->Button(scheme)->click();
        window->ShowVerticesAction->setChecked(false);
        const QImage plain = Screen();
        const auto& image = form->PaintBox1->Canvas().Image();
        const std::vector<TColor> picture(image.begin(), image.end());
        window->ShowVerticesAction->setChecked(true);
        const QImage ringed = Screen();
        // Each ring is there, and has white beside black, so it shows on dark and light colours alike.
        for (const QPoint& v : vertices) {
            const auto [white, black] = WhiteAndBlackAround(ringed, v);
            EXPECT_GE(white, 8) << v.x() << "," << v.y();
            EXPECT_GE(black, 8) << v.x() << "," << v.y();
            EXPECT_GE(ChangedAround(plain, ringed, v), 30) << "no ring at " << v.x() << "," << v.y();
        }
        EXPECT_FALSE(DifferOutsideRings(plain, ringed, vertices));
        // Drawn over the picture, never into it.
        EXPECT_TRUE(std::equal(image.begin(), image.end(), picture.begin()));
    }

    // Undo takes the last vertex's ring away.
    window->UndoVertexAction->trigger();
    const QImage afterUndo = Screen();
    window->ShowVerticesAction->setChecked(false);
    const QImage plain = Screen();
    EXPECT_EQ(ChangedAround(plain, afterUndo, vertices[2]), 0);
    EXPECT_GE(ChangedAround(plain, afterUndo, vertices[0]), 30);
}

TEST_F(VertexRingsTest, TheChoiceIsRememberedForTheNextStart)
{
    window->ShowVerticesAction->trigger();
    ASSERT_TRUE(window->ShowVerticesAction->isChecked());
    StartAgain();
    EXPECT_TRUE(window->ShowVerticesAction->isChecked());
    EXPECT_TRUE(form->PaintBox1->VertexRingsShown());
    window->ShowVerticesAction->trigger();
    StartAgain();
    EXPECT_FALSE(window->ShowVerticesAction->isChecked());
}

}  // namespace
