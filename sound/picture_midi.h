#pragma once
// The picture's bands played together as a file: what chaosgame-render --picture-midi writes and
// the window's Export Picture as MIDI saves, made by the same code so that both give identical
// files.

#include <cstdint>
#include <string>

#include "chaos_model.h"
#include "sound_settings.h"

// The bands playback of `bands` bands (picture_bands.h) recorded without a window or a sound
// card (RecordBands) as a format-1 Standard MIDI File: one track per band, the top band's first,
// each track exactly the file a row export makes for a row holding the band's sums, on the band's
// channel. False, with `error`, for a count of bands outside 1 to 15 or a playback that no file
// can hold.
bool PictureAsStandardMidiFile(const TChaosModel& model, std::int32_t bands, const SoundSettings& settings,
                               std::string& midi, std::string& error);
