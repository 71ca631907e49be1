#pragma once
// Makes the picture audible: hit counts become notes on a logarithmic scale relative to MaxHits.

#include <cstdint>
#include <functional>

#include "../render/pixel_sink.h"

inline constexpr std::int32_t LowestNote = 35;
inline constexpr std::int32_t HighestNote = 82;

// ln-scaled note of a cell: 35 for one hit up to 82 for MaxHits. hits >= 1.
std::int32_t NoteForHits(std::int32_t hits, double maxHits);

// The count of cell (x, y) of `ChaosModel`; 0 for a position outside the picture.
std::int32_t HitsAt(std::int32_t x, std::int32_t y);

// What a playback needs from the window: the picture, one pass of the message pump, a wait.
struct ScanHost {
    PixelSink* Picture = nullptr;
    std::function<void()> ProcessMessages;
    std::function<void(std::int32_t milliseconds)> Sleep;
};

// Plays row SoundState.ScanRow from left to right, one column per step, with a white cursor line;
// then switches the last note off, sets ColorScheme to "Log Blue to Red", repaints and sends
// AllNotesOff. Handlers may run inside host.ProcessMessages, nested playbacks included.
void PlayScanRow(ScanHost& host);

// The probe's sound for the cell under the pointer: the note step when SoundState.Probe is on.
void SoundProbe(std::int32_t x, std::int32_t y);
