#pragma once
// A Standard MIDI File rendered to a WAV file offline, sounding as the built-in synthesizer
// sounds live.

#include <functional>
#include <string>
#include <string_view>

// Empty when `path` names a SoundFont that FluidSynth can read, otherwise the reason, naming it
// (an empty path: no General MIDI SoundFont was found).
std::string SoundFontProblem(const std::string& path);
// Empty when the SoundFont at `path`, which SoundFontProblem accepts, loads whole; otherwise why
// not, naming it, in FluidSynth's first word about it ("'x.sf2' is a damaged SoundFont: SoundFont
// file size mismatch"). Loads the whole file: it takes as long as a synthesizer's start.
std::string SoundFontLoadProblem(const std::string& path);

// Told how far a rendering has come, from 0 to 1, every 50 ms of sound; false stops it.
using WavProgress = std::function<bool(double fraction)>;

// After a file's last event the rendering goes on until the sound has died away (a block of 50 ms
// stays under SilenceLevel, -80 dBFS), for at most LongestTailSeconds.
inline constexpr float SilenceLevel = 1e-4f;
inline constexpr double LongestTailSeconds = 10.0;

// Renders a Standard MIDI File, given whole, to a 16-bit stereo 44.1 kHz WAV file at `wavPath`
// with `soundFont`, at the level and through the limiter of the synthesizer the user hears, and
// on after the last event until the notes have died away (SilenceLevel, LongestTailSeconds). `wavPath` is created or
// truncated, and left as it stands on a failure, so a caller that wants the WAV whole or not at
// all gives it a staged file. False, with `error`, when the SoundFont or the MIDI file cannot be
// read, the WAV file cannot be written, or `progress` stopped the rendering ("the export was
// cancelled").
bool RenderMidiToWav(std::string_view midiFile, const std::string& soundFont, const std::string& wavPath,
                     std::string& error, const WavProgress& progress = {});
