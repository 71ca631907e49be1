#include "scan_recorder.h"

#include "note_voice.h"
#include "row_player.h"

namespace {

// Nobody looks at a recorded row's cursor or its end.
class Unseen : public RowPlayerListener {
    void CursorDrawn(std::int32_t, std::int32_t) override {}
    void RowEnded(std::int32_t) override {}
};

}  // namespace

std::vector<TimedMidiMessage> RecordScanRow(const TChaosModel& model, std::int32_t row, const SoundSettings& settings)
{
    RowPlayer::TimeMs clockMs = 0;
    RecordingMidiPort recorder([&clockMs] { return clockMs; });
    MidiWire wire;
    wire.Open(&recorder);
    NoteVoice voice;
    voice.Wire = &wire;
    // What opening the output does at start-up.
    SendProgramChange(voice, settings);

    Unseen unseen;
    RowPlayer player(voice, settings, model, unseen);
    player.Start(row, clockMs);
    while (const std::optional<RowPlayer::TimeMs> due = player.Advance(clockMs))
        clockMs = *due;
    return recorder.Messages();
}
