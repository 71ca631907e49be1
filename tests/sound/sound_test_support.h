#pragma once
// What the sound tests share: a fixture that starts every test from the state at load with a
// recording device behind device 0, and short names for the messages the program sends.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include "chaos_model.h"
#include "midi_devices.h"
#include "recording_port.h"
#include "sound_state.h"

// Readable failure messages: "(time ms, 0xPACKED)".
inline void PrintTo(const TimedMidiMessage& message, std::ostream* out)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", unsigned(message.Packed));
    *out << "(" << message.TimeMs << " ms, " << hex << ")";
}

namespace sound_test {

using Messages = std::vector<std::uint32_t>;

// Every message leaves with 100 in byte 2, the velocity set when the device was opened.
inline Messages NoteOn(std::int32_t note)
{
    return {0x00640090u | std::uint32_t(note & 0xFF) << 8};
}
inline Messages NoteOff(std::int32_t note)
{
    return {0x00640080u | std::uint32_t(note & 0xFF) << 8};
}
inline Messages ProgramChange(std::int32_t program)
{
    return {0x006400C0u | std::uint32_t(program & 0xFF) << 8};
}
// "Quiet": note-off for 0 to 99.
inline Messages Quiet()
{
    Messages messages;
    for (std::int32_t note = 0; note < 100; ++note)
        messages.push_back(NoteOff(note)[0]);
    return messages;
}
template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RestoreStateAtLoad();
        RestoreSoundStateAtLoad();
        SetMidiDevice(0, [this] {
            auto port = std::make_unique<RecordingMidiPort>();
            recorder_ = port.get();
            return std::unique_ptr<MidiPort>(std::move(port));
        });
    }

    void TearDown() override
    {
        RestoreSoundStateAtLoad();
        SetMidiDevice(0, {});
        RestoreStateAtLoad();
    }

    // Opens device 0 as start-up does and forgets the program change it sends.
    void OpenQuietly()
    {
        OpenMidiOutput();
        recorder_->Clear();
    }

    Messages Sent() const { return recorder_ != nullptr ? recorder_->Packed() : Messages{}; }
    void ForgetSent() { recorder_->Clear(); }

    RecordingMidiPort* recorder_ = nullptr;
};

}  // namespace sound_test
