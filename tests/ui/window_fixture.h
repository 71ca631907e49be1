#pragma once
// A fresh main window over fresh program state, with a recording MIDI device as device 0.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QTest>

#include "Unit1.h"
#include "chaos_model.h"
#include "midi_devices.h"
#include "recording_port.h"
#include "sound_state.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RestoreStateAtLoad();
        RestoreSoundStateAtLoad();
        ChaosModel.ColorScheme = "Blue to Red";
        SetMidiDevice(0, [this] {
            auto port = std::make_unique<RecordingMidiPort>();
            midi = port.get();
            return port;
        });
        form = std::make_unique<TForm1>();
    }

    void TearDown() override
    {
        form.reset();
        RestoreSoundStateAtLoad();
        midi = nullptr;
        SetMidiDevice(0, {});
        RestoreStateAtLoad();
    }

    void ShowWindow()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Program numbers of the program changes sent so far.
    std::vector<int> ProgramChanges() const
    {
        std::vector<int> programs;
        for (std::uint32_t packed : midi->Packed())
            if ((packed & 0xFF) == 0xC0)
                programs.push_back(static_cast<int>((packed >> 8) & 0xFF));
        return programs;
    }

    // Replaces a control's handler by one that counts its runs before running it.
    static void Count(std::function<void()>& handler, int& runs)
    {
        handler = [inner = handler, &runs] {
            ++runs;
            inner();
        };
    }

    std::unique_ptr<TForm1> form;
    RecordingMidiPort* midi = nullptr;
};
