#include "scan_recorder.h"

#include "note_voice.h"
#include "row_player.h"

namespace {

// Nobody looks at a recorded row's cursor or its end.
class Unseen : public RowPlayerListener {
    void CursorDrawn(std::int32_t, std::int32_t) override {}
    void BandsCursorDrawn(std::int32_t, std::int32_t) override {}
    void RowEnded(std::int32_t) override {}
};

// A playback started by `start` on a fresh player, recorded to its end. `channels` start-up
// program changes first, one per channel from the first band's on.
template <typename Start>
std::vector<TimedMidiMessage> Record(const TChaosModel& model, const SoundSettings& settings, std::int32_t channels,
                                     Start start)
{
    RowPlayer::TimeMs clockMs = 0;
    RecordingMidiPort recorder([&clockMs] { return clockMs; });
    MidiWire wire;
    wire.Open(&recorder);
    NoteVoice voice;
    voice.Wire = &wire;
    // What opening the output does at start-up.
    for (std::int32_t band = 0; band < channels; ++band) {
        NoteVoice startUp;
        startUp.Wire = &wire;
        startUp.Channel = BandChannel(band);
        SendProgramChange(startUp, settings);
    }

    Unseen unseen;
    RowPlayer player(voice, settings, model, unseen);
    start(player, clockMs);
    while (const std::optional<RowPlayer::TimeMs> due = player.Advance(clockMs))
        clockMs = *due;
    return recorder.Messages();
}

}  // namespace

std::vector<TimedMidiMessage> RecordScanRow(const TChaosModel& model, std::int32_t row, const SoundSettings& settings)
{
    return Record(model, settings, 1, [row](RowPlayer& player, RowPlayer::TimeMs now) { player.Start(row, now); });
}

std::vector<TimedMidiMessage> RecordBands(const TChaosModel& model, std::int32_t bands, const SoundSettings& settings)
{
    if (bands < MinBands || bands > MaxBands)
        return {};
    return Record(model, settings, bands,
                  [bands](RowPlayer& player, RowPlayer::TimeMs now) { player.StartBands(bands, now); });
}
