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

// Playbacks nest through the message pump, and every level holds a few kilobytes of stack (ours
// and the toolkit's event dispatch, about 3.6 KB in the window). A held mouse button on a fast
// device nests thousands; past this depth a new playback is refused, so that the deepest nesting
// needs about 250 KB, well inside a 1 MB thread stack and far inside the usual 8 MB.
inline constexpr std::int32_t MaxNestedPlaybacks = 64;

// Plays row SoundState.ScanRow from left to right, one column per step, with a white cursor line;
// then switches the last note off, sets ColorScheme to "Log Blue to Red", repaints and sends
// AllNotesOff. Handlers may run inside host.ProcessMessages, nested playbacks included. Returns
// false, doing nothing, when MaxNestedPlaybacks playbacks are already running.
bool PlayScanRow(ScanHost& host);

// How many playbacks are running, nested ones included.
std::int32_t RunningPlaybacks();

// Ends every running playback at its current column, as if its row had ended there: each one,
// innermost first, switches its last note off, repaints in "Log Blue to Red" and sends
// AllNotesOff. Playbacks started after all of them have ended play as usual.
void StopPlaybacks();

// The probe's sound for the cell under the pointer: the note step when SoundState.Probe is on.
void SoundProbe(std::int32_t x, std::int32_t y);
