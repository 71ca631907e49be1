#pragma once
// The command line of chaosgame-render: what to place, sweep, paint, write and play.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "color.h"
#include "pitch_mapping.h"
#include "repeated_notes.h"
#include "vertex_rules.h"

struct RenderOptions {
    // A saved exploration to start from instead of the window's start-up state.
    std::optional<std::string> OpenPath;
    // A vertex preset's key: Reset, its vertices, From and To at its distance; after --open.
    std::optional<std::string> Preset;
    // Added after the opened exploration's (or the preset's) vertices.
    std::vector<std::pair<std::int32_t, std::int32_t>> Vertices;
    std::optional<VertexRule> Rule;
    // Each setting left out keeps the opened exploration's, or the window's start-up value.
    // Slider positions, as the window's sliders hold them: hundredths and thousandths.
    std::optional<std::int32_t> FromPosition;
    std::optional<std::int32_t> ToPosition;
    std::optional<std::int32_t> StepPosition;
    std::int32_t Runs = 1;
    std::optional<std::string> Scheme;
    std::optional<std::int32_t> ColorMultiplier;
    // The colours of vertex slots 0, 1, ... for the schemes by vertex; the other slots keep theirs.
    std::vector<TColor> VertexColors;
    // Each output, when asked for; "-" is standard output.
    std::optional<std::string> PngPath;
    std::optional<std::string> GridPath;
    std::optional<std::string> SavePath;
    std::optional<std::string> ColorSumsPath;
    // A movie of the last run's sweep, one frame per pass; the mode is "alone" or "growing".
    std::optional<std::string> MoviePath;
    std::string MovieModeName = "alone";
    std::int32_t MovieFps = 30;
    bool MovieSoundtrack = false;  // the movie holds the frames' rows as sound
    // Playback of one row, offline, with the sound settings that are also saved.
    std::optional<std::int32_t> Row;
    std::optional<std::int32_t> DelayMs;
    std::optional<std::int32_t> Instrument;
    std::optional<bool> Sustain;
    std::optional<std::int32_t> LowNote;
    std::optional<std::int32_t> HighNote;
    std::optional<MusicalScale> Scale;
    std::optional<std::int32_t> Key;  // pitch class, 0 (C) to 11 (B)
    std::optional<RepeatedNotes> Repeats;
    std::optional<std::string> MidiPath;
    std::optional<std::string> WavPath;
    std::string SoundFont;  // empty: the system's General MIDI SoundFont
    // The preview of a multiplier (a From slider position) after the runs, as the window shows it.
    std::optional<std::int32_t> PreviewPosition;
    std::optional<std::string> PreviewPngPath;
    // The iterations that choose a vertex, printed one by one after the runs.
    std::optional<std::int32_t> TraceSteps;
    // The whole picture heard: its bands played together as MIDI, and the picture as sound.
    std::optional<std::string> PictureMidiPath;
    std::int32_t Bands = 8;
    std::optional<std::string> PictureWavPath;
    std::int32_t PictureSeconds = 20;
    // A poster: the runs' hits counted on a grid K times finer (poster_grid.h), which --png and
    // --grid then write instead of the picture's; with at most MemoryLimit bytes for it (else half
    // the machine's memory).
    std::optional<std::int32_t> Poster;
    std::optional<std::uint64_t> MemoryLimit;
    // The poster's PNG with 16 bits per channel (the gray schemes).
    bool Png16 = false;
    // Iterations per pass in hundred thousands, 1 to MostQuality.
    std::int32_t Quality = 1;
};

inline constexpr std::int32_t MostTraceSteps = 1000000;

// Either options to run with, or how to end at once: the text to print and the exit status
// (0 for --help, 2 for a bad argument).
struct RenderCommandLine {
    std::optional<RenderOptions> Options;
    int ExitStatus = 0;
    std::string Message;
};

RenderCommandLine ParseRenderCommandLine(int argc, const char* const* argv);

// "1.25" with up to `decimals` decimals (trailing zeros beyond them allowed) as a whole number of
// 10^-decimals units; nullopt for anything else. Exact on the text, so 0.29 is 29, never 28.
std::optional<std::int64_t> ParseFixedPoint(const std::string& text, int decimals);

// "RRGGBB,RRGGBB,..." (hex digits in either case, 1 to VertexSlots colours) as colours; nullopt,
// with `problem`, for anything else.
std::optional<std::vector<TColor>> ParseVertexColors(const std::string& text, std::string& problem);
