#pragma once
// The command line of chaosgame-render: what to place, sweep, paint, write and play.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct RenderOptions {
    std::vector<std::pair<std::int32_t, std::int32_t>> vertices;
    // Slider positions, as the window's sliders hold them: hundredths and thousandths.
    std::int32_t fromPosition = 50;
    std::int32_t toPosition = 50;
    std::int32_t stepPosition = 1;
    std::int32_t runs = 1;
    std::string scheme = "Blue to Red";
    std::int32_t colorMultiplier = 1;
    // Each output, when asked for; "-" is standard output.
    std::optional<std::string> pngPath;
    std::optional<std::string> gridPath;
    // Playback of one row, offline.
    std::optional<std::int32_t> row;
    std::int32_t delayMs = 130;
    std::int32_t instrument = 32;
    bool sustain = false;
    std::optional<std::string> midiPath;
    std::optional<std::string> wavPath;
    std::string soundFont;  // empty: the system's General MIDI SoundFont
};

// Either options to run with, or how to end at once: the text to print and the exit status
// (0 for --help, 2 for a bad argument).
struct RenderCommandLine {
    std::optional<RenderOptions> options;
    int exitStatus = 0;
    std::string message;
};

RenderCommandLine ParseRenderCommandLine(int argc, const char* const* argv);

// "1.25" with up to `decimals` decimals (trailing zeros beyond them allowed) as a whole number of
// 10^-decimals units; nullopt for anything else. Exact on the text, so 0.29 is 29, never 28.
std::optional<std::int64_t> ParseFixedPoint(const std::string& text, int decimals);
