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
#include "recording_port.h"
#include "sound_system.h"

// A sound system whose output is a recording MIDI device, for the window under test. Declared
// before the window that uses it, it outlives it. The device stamps each message with the steady
// clock in microseconds (MicrosecondsNow).
inline std::int64_t MicrosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class ProgramAtLoad {
public:
    ProgramAtLoad() { NewSound(); }
    ProgramAtLoad(const ProgramAtLoad&) = delete;
    ProgramAtLoad& operator=(const ProgramAtLoad&) = delete;

    // A sound system as a new run of the program has it; no window may use the old one any more.
    void NewSound()
    {
        Midi = nullptr;
        owned_ = std::make_unique<SoundSystem>();
        owned_->OpenInstead([this] {
            auto port = std::make_unique<RecordingMidiPort>(MicrosecondsNow);
            Midi = port.get();
            return port;
        });
    }
    SoundSystem& Sound() { return *owned_; }

private:
    std::unique_ptr<SoundSystem> owned_;

public:
    RecordingMidiPort* Midi = nullptr;  // once the output has been opened
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { form = std::make_unique<TForm1>(program_.Sound()); }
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
    std::unique_ptr<TForm1> form;
};
