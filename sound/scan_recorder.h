#pragma once
// The scan-line playback without a window or a sound card, recorded against a virtual clock. For
// the command-line renderer and the window's export, which turn it into files (midi_file.h,
// wav_render.h).

#include <cstdint>
#include <vector>

#include "chaos_model.h"
#include "recording_port.h"
#include "sound_settings.h"

// Plays row `row` of `model` through a RowPlayer, as the window would after a right click right
// after start-up with these settings: the program change of start-up at time 0, then every
// message of the playback (its own program change first, also at time 0), stamped with a clock
// that each column's wait advances by ScanDelay (a negative delay counts as 0). The playback has a
// note memory of its own, so the program's notes and devices are untouched. A row outside the
// picture plays silence.
std::vector<TimedMidiMessage> RecordScanRow(const TChaosModel& model, std::int32_t row, const SoundSettings& settings);

// The picture's `bands` bands (MinBands to MaxBands) played together through a RowPlayer in the
// same way: a start-up program change on each band's channel, the top band's first, then the
// playback (RowPlayer::StartBands). Each channel's messages are what RecordScanRow gives for a
// row holding the band's sums, measured against the largest band sum, moved to that channel.
// Nothing for a count of bands outside the range.
std::vector<TimedMidiMessage> RecordBands(const TChaosModel& model, std::int32_t bands, const SoundSettings& settings);
