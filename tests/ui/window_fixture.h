#pragma once
// A fresh form over fresh program state, with a recording MIDI device as device 0.

#include <gtest/gtest.h>

#include <chrono>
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

// The program's state at load, pictures in "Blue to Red", and a recording MIDI device as device 0,
// from construction until destruction. Declared before the window that uses it, it outlives it.
// The device stamps each message with the steady clock in microseconds (MicrosecondsNow).
inline std::int64_t MicrosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class ProgramAtLoad {
public:
    ProgramAtLoad()
    {
        RestoreStateAtLoad();
        RestoreSoundStateAtLoad();
        ChaosModel.ColorScheme = "Blue to Red";
        SetMidiDevice(0, [this] {
            auto port = std::make_unique<RecordingMidiPort>(MicrosecondsNow);
            Midi = port.get();
            return port;
        });
    }
    ~ProgramAtLoad()
    {
        RestoreSoundStateAtLoad();
        Midi = nullptr;
        SetMidiDevice(0, {});
        RestoreStateAtLoad();
    }
    ProgramAtLoad(const ProgramAtLoad&) = delete;
    ProgramAtLoad& operator=(const ProgramAtLoad&) = delete;

    RecordingMidiPort* Midi = nullptr;  // once device 0 has been opened
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { form = std::make_unique<TForm1>(); }
    void TearDown() override { form.reset(); }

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

    ProgramAtLoad program_;
    RecordingMidiPort*& midi = program_.Midi;
    std::unique_ptr<TForm1> form;
};
