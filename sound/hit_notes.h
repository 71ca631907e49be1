#pragma once
// Makes the picture audible: hit counts become notes on a logarithmic scale relative to MaxHits.

#include <cstdint>
#include <functional>

#include "chaos_model.h"
#include "pitch_mapping.h"
#include "pixel_sink.h"
#include "sound_state.h"

inline constexpr std::int32_t LowestNote = DefaultLowestNote;
inline constexpr std::int32_t HighestNote = DefaultHighestNote;

// ln-scaled note of a cell: the mapping's lowest note for one hit up to its highest for MaxHits,
// then put on its scale (NoteOnScale). hits >= 1.
std::int32_t NoteForHits(std::int32_t hits, double maxHits, const PitchMapping& mapping);
// The same with the default mapping: 35 for one hit up to 82 for MaxHits, every note.
std::int32_t NoteForHits(std::int32_t hits, double maxHits);

// The count of cell (x, y); 0 for a position outside the picture.
std::int32_t HitsAt(const TChaosModel& model, std::int32_t x, std::int32_t y);
std::int32_t HitsAt(std::int32_t x, std::int32_t y);

// What a playback needs from the window: the picture, one pass of the message pump, a wait.
struct ScanHost {
    PixelSink* Picture = nullptr;
    std::function<void()> ProcessMessages;
    // The wait before a column's note. A stop asked for during it (the window lets the user ask)
    // ends the playback before that note.
    std::function<void(std::int32_t milliseconds)> Sleep;
};

// Playbacks nest through the message pump, and every level holds a few kilobytes of stack (ours
// and the toolkit's event dispatch, about 3.6 KB in the window). A held mouse button on a fast
// device nests thousands; past this depth a new playback is refused, so that the deepest nesting
// needs about 250 KB, well inside a 1 MB thread stack and far inside the usual 8 MB.
inline constexpr std::int32_t MaxNestedPlaybacks = 64;

// Plays row state.ScanRow from left to right: first the program change of state.Instrument, then
// one column per step, with a white cursor line; then switches the last note off, sets the model's
// ColorScheme to PlaybackScheme, repaints and sends AllNotesOff. Handlers may run inside host.ProcessMessages, nested playbacks included, and
// may change the state and the model: both are read afresh at every use. Returns false, doing
// nothing, when MaxNestedPlaybacks playbacks of this state are already running.
bool PlayScanRow(TSoundState& state, TChaosModel& model, ScanHost& host);

// Ends every running playback of the state at its current column, as if its row had ended there:
// each one, innermost first, switches its last note off, repaints in PlaybackScheme and sends
// AllNotesOff. Playbacks started after all of them have ended play as usual.
void StopPlaybacks(TSoundState& state);

// The probe's sound for the cell under the pointer: the note step when state.Probe is on; a
// position outside the picture then ends the probe's note (EndProbeNote).
void SoundProbe(TSoundState& state, const TChaosModel& model, std::int32_t x, std::int32_t y);
// Switches off the note the probe last started, if it still sounds (state.ProbeNote): for when
// the pointer or the keyboard cursor leaves the picture, and when Probe is switched off.
void EndProbeNote(TSoundState& state);

// The same on SoundState and ChaosModel, for the window.
bool PlayScanRow(ScanHost& host);
void StopPlaybacks();
void SoundProbe(std::int32_t x, std::int32_t y);
void EndProbeNote();
// How many playbacks of SoundState are running, nested ones included.
std::int32_t RunningPlaybacks();
