#pragma once
// Makes the picture audible: hit counts become notes on a logarithmic scale relative to MaxHits.

#include <cstdint>

#include "chaos_model.h"
#include "note_voice.h"
#include "pitch_mapping.h"
#include "sound_settings.h"

inline constexpr std::int32_t LowestNote = DefaultLowestNote;
inline constexpr std::int32_t HighestNote = DefaultHighestNote;

// ln-scaled note of a cell: the mapping's lowest note for one hit up to its highest for MaxHits,
// then put on its scale (NoteOnScale). hits >= 1.
std::int32_t NoteForHits(std::int32_t hits, double maxHits, const PitchMapping& mapping);
// The same for any count, a band's sum of counts too: the log of the count against the log of
// the largest count it is measured against.
std::int32_t NoteForCount(std::int64_t hits, double maxHits, const PitchMapping& mapping);
// The same with the default mapping: 35 for one hit up to 82 for MaxHits, every note.
std::int32_t NoteForHits(std::int32_t hits, double maxHits);

// The count of cell (x, y); 0 for a position outside the picture.
std::int32_t HitsAt(const TChaosModel& model, std::int32_t x, std::int32_t y);

// A playback's note for column x of row voice.ScanRow: with Sustain off the note computed before
// goes off when a cell with hits brings another, and a new note sounds when it differs from the
// one before. Empty cells never switch a note off. A repeated note does what settings.Repeats says
// (repeated_notes.h).
void PlayColumn(NoteVoice& voice, const SoundSettings& settings, const TChaosModel& model, std::int32_t x);
// The same step for a count measured against `maxHits`: a cell of a row, or a band's sum.
void PlayCount(NoteVoice& voice, const SoundSettings& settings, std::int64_t hits, double maxHits);

// The probe's sound for the cell under the pointer: the note step when settings.Probe is on; a
// position outside the picture then ends the probe's note (EndProbeNote).
void SoundProbe(NoteVoice& voice, const SoundSettings& settings, const TChaosModel& model, std::int32_t x,
                std::int32_t y);
// Switches off the note the probe last started, if it still sounds (voice.ProbeNote): for when
// the pointer or the keyboard cursor leaves the picture, and when Probe is switched off.
void EndProbeNote(NoteVoice& voice);
