#pragma once
// What the sound tests share: a fixture that starts every test from the state at load, with a voice
// whose wire leads to a recording device, and short names for the messages the program sends.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "chaos_model.h"
#include "midi_wire.h"
#include "note_voice.h"
#include "recording_port.h"
#include "row_player.h"
#include "sound_settings.h"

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

// Plays row `row` as a right click would, to its end, with no time lost between columns; the
// number of rows that ended.
inline std::int32_t PlayRowToTheEnd(NoteVoice& voice, const SoundSettings& settings, const TChaosModel& model,
                                    std::int32_t row)
{
    struct EndCounter final : RowPlayerListener {
        void CursorDrawn(std::int32_t, std::int32_t) override {}
        void RowEnded(std::int32_t) override { ++Ended; }
        std::int32_t Ended = 0;
    } listener;
    RowPlayer player(voice, settings, model, listener);
    if (!player.Start(row, 0))
        return 0;
    for (std::optional<RowPlayer::TimeMs> next = 0; next.has_value();)
        next = player.Advance(*next);
    return listener.Ended;
}

// A fresh model and sound settings, and a voice whose wire was opened on a recording device, as
// start-up opens the output (without start-up's program change, which Sent() would otherwise hold).
class SoundTest : public ::testing::Test {
protected:
    SoundTest() { wire.Open(&recorder_); }

    TChaosModel& model() { return *model_; }

    Messages Sent() const { return recorder_.Packed(); }
    void ForgetSent() { recorder_.Clear(); }

private:
    // Declared before the wire and the voice, which point at it.
    RecordingMidiPort recorder_;
    std::unique_ptr<TChaosModel> model_ = std::make_unique<TChaosModel>();  // too large for the stack

protected:
    SoundSettings settings;
    MidiWire wire;
    NoteVoice voice{&wire};
};

}  // namespace sound_test
