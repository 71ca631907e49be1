#pragma once
// A row's playback as a file: what chaosgame-render --row writes and the window's Export Row
// saves, made by the same code so that both give identical files.

#include <cstdint>
#include <string>

#include "chaos_model.h"
#include "pitch_mapping.h"

// The playback of row `row` of `model` with these settings and this pitch mapping, recorded
// without a window or a sound card (RecordScanRow), as the bytes of a Standard MIDI File. `model`
// is left as it is. False, with `error`, when the playback cannot be stored in one.
bool RowAsStandardMidiFile(const TChaosModel& model, std::int32_t row, std::int32_t delayMs, std::int32_t instrument,
                           bool sustain, std::string& midi, std::string& error, const PitchMapping& pitch = {});
