#pragma once
// The scan-line playback without a window or a sound card, recorded against a virtual clock. For
// the command-line renderer and the window's export, which turn it into files (midi_file.h,
// wav_render.h).

#include <cstdint>
#include <vector>

#include "chaos_model.h"
#include "pitch_mapping.h"
#include "recording_port.h"

// Plays row `row` of `model` through PlayScanRow, as the window would after a right click right
// after start-up with these settings and this pitch mapping: the program change of start-up at
// time 0, then every message of the playback (its own program change first, also at time 0),
// stamped with a clock that each column's wait advances by delayMs (a negative delay counts as 0). The playback runs on a sound state of its
// own, so the program's sound state and its devices are untouched; like any playback, it leaves
// model.ColorScheme at the playback scheme. A row outside the picture plays silence.
std::vector<TimedMidiMessage> RecordScanRow(TChaosModel& model, std::int32_t row, std::int32_t delayMs,
                                            std::int32_t instrument, bool sustain, const PitchMapping& pitch = {});
