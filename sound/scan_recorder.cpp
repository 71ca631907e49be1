#include "scan_recorder.h"

#include <algorithm>
#include <memory>

#include "hit_notes.h"
#include "image_sink.h"
#include "sound_state.h"

std::vector<TimedMidiMessage> RecordScanRow(TChaosModel& model, std::int32_t row, std::int32_t delayMs,
                                            std::int32_t instrument, bool sustain, const PitchMapping& pitch)
{
    std::int64_t clockMs = 0;
    RecordingMidiPort recorder([&clockMs] { return clockMs; });
    TSoundState state;
    state.Instrument = instrument;
    state.ScanDelay = delayMs;
    state.Sustain = sustain;
    state.Pitch = pitch;
    state.ScanRow = row;
    // What opening the device does at start-up, on a port that is not the program's to close.
    state.MidiOut = &recorder;
    state.ShortMessage[2] = 100;
    state.ShortMessage[3] = 0;
    SendProgramChange(state);

    // The cursor and the final repaint need a surface; nobody looks at it.
    auto picture = std::make_unique<ImageSink>();
    ScanHost host;
    host.Picture = picture.get();
    host.ProcessMessages = [] {};
    host.Sleep = [&clockMs](std::int32_t milliseconds) { clockMs += std::max(milliseconds, 0); };
    PlayScanRow(state, model, host);
    return recorder.Messages();
}
