#pragma once
// A Standard MIDI File rendered to a WAV file by FluidSynth, offline.

#include <string>
#include <string_view>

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
