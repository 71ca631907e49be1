#pragma once
// A MIDI device that plays nothing and remembers every message, in order, with the time it was
// sent by a clock of the holder's choosing. The tests' device, and the scan recorder's.

#include <cstdint>
#include <functional>
#include <vector>

#include "midi_port.h"

struct TimedMidiMessage {
    std::int64_t TimeMs;
    std::uint32_t Packed;  // status in the low byte, as MidiPort::Send receives it
    friend bool operator==(const TimedMidiMessage&, const TimedMidiMessage&) = default;
};

class RecordingMidiPort final : public MidiPort {
public:
    // Without a clock every message is stamped 0.
    explicit RecordingMidiPort(std::function<std::int64_t()> clockMs = {}) : clock_(std::move(clockMs)) {}

    void Send(std::uint32_t packedMessage) override { messages_.push_back({clock_ ? clock_() : 0, packedMessage}); }

    const std::vector<TimedMidiMessage>& Messages() const { return messages_; }
    std::vector<std::uint32_t> Packed() const
    {
        std::vector<std::uint32_t> packed;
        packed.reserve(messages_.size());
        for (const TimedMidiMessage& message : messages_)
            packed.push_back(message.Packed);
        return packed;
    }
    void Clear() { messages_.clear(); }

private:
    std::function<std::int64_t()> clock_;
    std::vector<TimedMidiMessage> messages_;
};
