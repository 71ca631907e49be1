#pragma once
// The scan-line playback without a window or a sound card: recorded against a virtual clock,
// written as a Standard MIDI File, and rendered to a WAV file by FluidSynth. For the
// command-line renderer.

#include <cstdint>
#include <string>
#include <vector>

#include "recording_port.h"

// Plays row `row` of the current ChaosModel through PlayScanRow, as the window would after a
// right click right after start-up with these settings: the program change of start-up at time 0,
// then every message of the playback, stamped with a clock that each column's wait advances by
// delayMs (a negative delay counts as 0). SoundState is left as it was found, its open port
// included; like any playback, the recording leaves ChaosModel.ColorScheme at "Log Blue to Red".
// A row outside the picture plays silence.
std::vector<TimedMidiMessage> RecordScanRow(std::int32_t row, std::int32_t delayMs, std::int32_t instrument,
                                            bool sustain);

// Writes the messages as a format-0 Standard MIDI File: one track, 1000 ticks per quarter note
// at 60 bpm so that a tick is a millisecond, each message at its time, then the end of the
// track. The file appears complete or not at all. False, with `error` naming the path, when the
// file cannot be written or the messages cannot be stored in one (times going backwards, a
// status that is no channel message, a data byte above 127).
bool WriteStandardMidiFile(const std::string& path, const std::vector<TimedMidiMessage>& messages,
                           std::string& error);

// Renders a Standard MIDI File to a 16-bit stereo 44.1 kHz WAV file with FluidSynth and the
// default General MIDI SoundFont, with at most two seconds after the last event for the notes to
// die away. The file appears complete or not at all. False, with `error`, when there is no
// SoundFont, the MIDI file cannot be read or the WAV file cannot be written.
bool RenderMidiFileToWav(const std::string& midiPath, const std::string& wavPath, std::string& error);
