#pragma once
// The scan-line playback without a window or a sound card: recorded against a virtual clock,
// encoded as a Standard MIDI File, and rendered to a WAV file by FluidSynth. For the
// command-line renderer, which decides where the results go.

#include <cstdint>
#include <string>
#include <string_view>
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

// Encodes the messages as a format-0 Standard MIDI File: one track, 1000 ticks per quarter note
// at 60 bpm so that a tick is a millisecond, each message at its time, then the end of the
// track. False, with `error`, when the messages cannot be stored in one (times going backwards,
// a status that is no channel message, a data byte above 127).
bool EncodeStandardMidiFile(const std::vector<TimedMidiMessage>& messages, std::string& file, std::string& error);

// Empty when `path` names a SoundFont that FluidSynth can read, otherwise the reason, naming it
// (an empty path: no General MIDI SoundFont was found).
std::string SoundFontProblem(const std::string& path);

// Renders a Standard MIDI File, given whole, to a 16-bit stereo 44.1 kHz WAV file at `wavPath`
// with FluidSynth and `soundFont`, with at most two seconds after the last event for the notes
// to die away. FluidSynth creates or truncates `wavPath` itself, so a caller that wants the
// WAV whole or not at all gives it a staged file. False, with `error`, when the SoundFont or the
// MIDI file cannot be read or the WAV file cannot be written.
bool RenderMidiToWav(std::string_view midiFile, const std::string& soundFont, const std::string& wavPath,
                     std::string& error);
