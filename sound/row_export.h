#pragma once
// A row's playback as a file: what chaosgame-render --row writes and the window's Export Row
// saves, made by the same code so that both give identical files.

#include <cstdint>
#include <string>

#include "chaos_model.h"
#include "sound_settings.h"

// The playback of row `row` of `model` with these settings, recorded without a window or a sound
// card (RecordScanRow), as the bytes of a Standard MIDI File. False, with `error`, when the
// playback cannot be stored in one.
bool RowAsStandardMidiFile(const TChaosModel& model, std::int32_t row, const SoundSettings& settings, std::string& midi,
                           std::string& error);
