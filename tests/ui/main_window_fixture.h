#pragma once
// The whole window, menu bar included, over fresh program state, in a folder of the test's own;
// the file questions are answered with `answer`, and no exploration is on offer for recovery.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include <QImage>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include "exploration_recovery.h"
#include "image_sink.h"
#include "main_window.h"
#include "scratch_folder.h"
#include "window_fixture.h"

class MainWindowTest : public test_support::ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        QSettings().clear();
        std::error_code ignored;
        std::filesystem::remove(RecoveryFile(), ignored);
        NewWindow();
    }

    void TearDown() override
    {
        window.reset();
        std::error_code ignored;
        std::filesystem::remove(RecoveryFile(), ignored);
        QSettings().clear();
        ScratchFolderTest::TearDown();
    }

    void ShowWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // As if the program had ended and been started again: the state at load, a new window shown.
    void StartNewSession()
    {
        window.reset();
        program_.NewSound();
        NewWindow();
        ShowWindow();
    }

    // A triangle and one sweep of three passes, then a few settings away from their defaults.
    void MakeSomething()
    {
        for (auto [x, y] : {std::pair{20, 480}, {480, 480}, {250, 20}})
            QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(x, y));
        form->TrackBarFrom->SetPosition(48);
        form->TrackBarTo->SetPosition(52);
        form->TrackBarStep->SetPosition(20);
        form->RadioGroupColor->Button(3)->click();
        form->TrackBarInstrument->SetPosition(73);
        form->ButtonRunClick(form->ButtonRun);
    }

    QString Path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
    static std::filesystem::path RecoveryFile() { return ExplorationRecovery::FilePath().toStdString(); }

    QImage Picture() const { return form->PaintBox1->grab().toImage(); }
    // What the screen should show: the core's picture, painted afresh, or any painted surface.
    QImage PaintedPicture() const
    {
        ImageSink sink;
        form->Core().PaintPicture(sink);
        return AsImage(sink);
    }
    static QImage AsImage(const ImageSink& sink)
    {
        QImage image(PictureSize, PictureSize, QImage::Format_RGB32);
        for (int y = 0; y < PictureSize; ++y)
            for (int x = 0; x < PictureSize; ++x) {
                const TColor c = sink.Pixel(x, y);
                image.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
            }
        return image;
    }
    QImage OnScreen() const { return Picture().convertToFormat(QImage::Format_RGB32); }

    // Waits for every playing row to end, as the window's clock plays them.
    bool WaitForRowsToEnd(int timeoutMs = 60'000)
    {
        return QTest::qWaitFor([this] { return form->PlaybackDepth() == 0; }, timeoutMs);
    }

    // The window's model, for a test to put counts in place as a sweep would have; the window
    // reads it at every use, as it reads what a sweep leaves.
    TChaosModel& EditableModel() { return const_cast<TChaosModel&>(form->Core().Model()); }

    ProgramAtLoad program_;
    RecordingMidiPort*& midi = program_.Midi;
    std::unique_ptr<TMainWindow> window;
    TForm1* form = nullptr;
    QString answer;  // what the file question is answered with

private:
    void NewWindow()
    {
        window = std::make_unique<TMainWindow>(program_.Sound());
        form = window->Form();
        window->AskForFile = [this](TMainWindow::FileQuestion) { return answer; };
    }
};
