/*
 * Parses the chaosgame-render command line into RenderOptions, or into a message and exit status
 * for help and errors. CLI11 first captures each option's value as raw text. The helpers here then
 * convert the values in a fixed order, throwing BadArgument for a malformed or out-of-range value
 * and for options that cannot go together. ParseFixedPoint turns slider decimals into whole units,
 * ParseVertexColors reads RRGGBB lists, and the list builders feed the help and error texts from
 * the program's tables of presets, rules, schemes, scales and keys.
 */
#include "render_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>

#include "chaos_model.h"
#include "color_schemes.h"
#include "exploration_file.h"
#include "movie_format.h"
#include "picture_painter.h"
#include "poster_grid.h"
#include "poster_plan.h"
#include "printable_text.h"
#include "slider_scales.h"
#include "sweep_movie.h"
#include "vertex_presets.h"

// Reads an unsigned decimal as a count of 10^-decimals units. With decimals 2, "0.5" gives 50 and
// "1.25" gives 125. "1.250" also gives 125, because extra fraction digits are accepted when they
// are zeros, while "1.255" is refused. No sign is accepted.
std::optional<std::int64_t> ParseFixedPoint(const std::string& text, int decimals)
{
    std::int64_t units = 0;
    std::size_t i = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++wholeDigits) {
        // Caps the whole part at nine digits (999,999,999), which keeps units well inside int64
        // while decimals stays small.
        if (wholeDigits >= 9)
            return std::nullopt;
        units = units * 10 + (text[i] - '0');
    }
    int fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fractionDigits) {
            // Digits up to `decimals` are folded into units; any later digit must be zero.
            if (fractionDigits < decimals) {
                units = units * 10 + (text[i] - '0');
            } else if (text[i] != '0') {
                return std::nullopt;  // finer than the slider's grid
            }
        }
    }
    // Refuses trailing characters and text with no digit at all, such as "" or ".". Both "5." and
    // ".5" pass.
    if (i != text.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    // Pads to exactly `decimals` fraction digits: with decimals 3, "2" becomes 2000, and "0.5"
    // goes from 5 to 500.
    for (int d = std::min(fractionDigits, decimals); d < decimals; ++d)
        units *= 10;
    return units;
}

// Splits the text at commas and reads each entry as exactly six hex digits. It returns the colours
// in order, or nullopt with `problem` naming the first bad entry by its 1-based position. An empty
// entry, as in "FF0000,,00FF00" or a trailing comma, fails the six-character test.
std::optional<std::vector<TColor>> ParseVertexColors(const std::string& text, std::string& problem)
{
    const std::string form = "it takes 1 to " + std::to_string(VertexSlots) +
                             " colours as RRGGBB (six hex digits) separated by commas, such as FF0000,00FF00";
    if (text.empty()) {
        problem = "no colour given; " + form;
        return std::nullopt;
    }
    std::vector<TColor> colors;
    for (std::size_t start = 0;;) {
        // find returns npos past the last entry. Clamping it to size makes the final entry run to
        // the end and also marks it as the last.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string entry = text.substr(start, comma - start);
        // The count is checked before the entry is parsed, so a list one entry too long is refused
        // as too long, even if that extra entry is malformed.
        if (colors.size() == std::size_t(VertexSlots)) {
            problem = "more than " + std::to_string(VertexSlots) + " colours; " + form;
            return std::nullopt;
        }
        std::uint32_t rgb = 0;
        const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), rgb, 16);
        const bool hexOnly = std::all_of(entry.begin(), entry.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        });
        // The entry must be six characters, all hex digits, and wholly consumed by from_chars;
        // lower case such as "ff8800" is accepted.
        if (entry.size() != 6 || !hexOnly || error != std::errc() || end != entry.data() + entry.size()) {
            problem = "colour " + std::to_string(colors.size() + 1) + " is '" + PrintableText(entry) +
                      "', not RRGGBB; " + form;
            return std::nullopt;
        }
        // Splits the 24-bit value into its three bytes: FF8000 gives red 255, green 128 and blue
        // 0.
        colors.push_back(RgbColor(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)));
        if (comma == text.size())
            return colors;
        start = comma + 1;
    }
}

namespace {

// Thrown by the parsing helpers and by the checks in ParseRenderCommandLine, which catches it and
// returns Message with exit status 2.
struct BadArgument {
    std::string Message;
};

// Reads a signed decimal int32 that must fill the whole text and lie in [low, high], both ends
// included; otherwise it throws with the option's range. Text beyond int32 makes from_chars report
// an error, so "99999999999" is refused rather than wrapped.
std::int32_t ParseWhole(const std::string& option, const std::string& text, std::int32_t low, std::int32_t high)
{
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        throw BadArgument{option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                          ", not '" + PrintableText(text) + "'"};
    }
    return value;
}

// Converts a decimal into slider units with the scale's Decimals and checks them against the
// scale's Min and Max, which are in the same units. With Decimals 2, "0.50" becomes 50.
std::int32_t ParseSliderValue(const std::string& option, const std::string& text, const SliderScale& scale)
{
    auto units = ParseFixedPoint(text, scale.Decimals);
    if (!units || *units < scale.Min || *units > scale.Max) {
        throw BadArgument{option + " takes " + scale.RangeText + ", not '" + PrintableText(text) + "'"};
    }
    return std::int32_t(*units);
}

// Splits at the first comma into X and Y, each a whole number in [0, PictureSize). A second comma
// lands in Y and fails there: "5,1,2" leaves ",2" unread. A missing part, as in "5,", fails the
// parse.
std::pair<std::int32_t, std::int32_t> ParseVertex(const std::string& text)
{
    auto comma = text.find(',');
    auto bad = [&] {
        return BadArgument{"--vertex takes X,Y with whole numbers from 0 to " + std::to_string(PictureSize - 1) +
                           ", not '" + PrintableText(text) + "'"};
    };
    if (comma == std::string::npos)
        throw bad();
    auto parse = [&](const std::string& part) {
        std::int32_t value = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (error != std::errc() || end != part.data() + part.size() || value < 0 || value >= PictureSize)
            throw bad();
        return value;
    };
    return {parse(text.substr(0, comma)), parse(text.substr(comma + 1))};
}

std::string ScaleList()
{
    std::string list;
    // Keys are joined with ", " and no separator before the first, for --scale's help and error.
    for (const ScaleEntry& scale : Scales)
        list += std::string(list.empty() ? "" : ", ") + std::string(scale.Key);
    return list;
}

std::string KeyList()
{
    std::string list;
    // Key names are joined with single spaces, for --key's help and error.
    for (const std::string_view key : KeyNames)
        list += std::string(list.empty() ? "" : " ") + std::string(key);
    return list;
}

// The colour items' schemes: the eleven of the radio group, then those by vertex.
std::string SchemeList()
{
    std::string list;
    // Each scheme goes on its own indented, quoted line under the option's help.
    for (std::int32_t item = 0; item < ColorItemCount; ++item)
        list += "\n  \"" + std::string(ColorItemScheme(item)) + "\"";
    return list;
}

std::string PresetList()
{
    std::string list;
    // Each preset appears as its key with its caption in parentheses, one per line.
    for (const VertexPreset& preset : VertexPresets())
        list += "\n  " + preset.Key + " (" + preset.Caption + ")";
    return list;
}

std::string RuleList()
{
    std::string list;
    // Each rule appears as its key with its caption in parentheses, one per line.
    for (const VertexRuleInfo& rule : VertexRules)
        list += "\n  " + std::string(rule.Key) + " (" + std::string(rule.Caption) + ")";
    return list;
}

}  // namespace

// Declares every option on a CLI11 app bound to local strings, then parses and checks them one by
// one into RenderOptions. --help returns the help text with status 0. A CLI11 parse error or a
// BadArgument returns the message with status 2, and Options is then never set.
RenderCommandLine ParseRenderCommandLine(int argc, const char* const* argv)
{
    CLI::App app{
        "Runs the chaos game without a window: places the vertices, sweeps the distance multipliers as the\n"
        "window's \"Run\" does, paints the picture and prints {\"maxHits\":M,\"iterationCount\":N} as one line of\n"
        "JSON. Optionally starts from a saved exploration, saves the one it ends with, and plays one row of the\n"
        "picture offline into a MIDI file or a WAV file.",
        "chaosgame-render"};
    app.get_formatter()->column_width(30);

    std::vector<std::string> vertices;
    // Values are kept as text so that each can be range-checked and reported with its own message.
    // Only `runs` starts from a value, "1", since it is parsed whether or not it was given.
    std::string from, to, step, runs = "1", multiplier, row, delay, instrument, scheme, open, png, grid, save, midi,
                                wav, low, high, scaleName, keyName, preset, rule, movie, movieMode, fps, repeats,
                                vertexColors, colorSums, preview, previewPng, trace, poster, quality, memoryLimit;
    std::string pictureMidi, bands, pictureWav, seconds;
    bool sustain = false, noSustain = false, soundtrack = false;
    // SoundFont and Png16 are bound straight into options; every other value is copied in after
    // parsing.
    RenderOptions options;

    app.add_option("--open", open,
                   "start from a saved exploration (" + std::string(ExplorationFileExtension) +
                       ", or a PNG picture this program saved) instead of the window's start-up state")
        ->type_name("FILE");
    app.add_option("--preset", preset,
                   "start from a vertex preset as the window's Vertices menu does: a reset, the preset's vertices, "
                   "From and To at its distance (--from and --to still override it); after --open, before "
                   "--vertex. One of:" +
                       PresetList())
        ->type_name("NAME");
    app.add_option("--rule", rule, "the vertex rule of the restricted chaos game (default any), one of:" + RuleList())
        ->type_name("NAME");
    app.add_option("--vertex", vertices,
                   "a vertex at pixel X,Y (0 to 499 each), after those of --open; repeat for up to 100 vertices")
        ->type_name("X,Y")
        ->allow_extra_args(false);
    app.add_option("--from", from, "first distance multiplier, 0.01 to 2.00 in steps of 0.01 (default 0.50)")
        ->type_name("D");
    app.add_option("--to", to, "last distance multiplier, 0.01 to 2.00 in steps of 0.01 (default 0.50)")
        ->type_name("D");
    app.add_option("--step", step, "multiplier step, 0.001 to 0.500 in steps of 0.001 (default 0.001)")->type_name("S");
    app.add_option("--runs", runs,
                   "sweeps in a row, their hits adding up, 1 to 1000, or 0 for none when the command asks for "
                   "something else (--open, an output, --row, --preview, --trace) (default 1)")
        ->type_name("N");
    app.add_option("--scheme", scheme, "colour scheme (default \"Blue to Red\"), one of:" + SchemeList())
        ->type_name("KEY");
    app.add_option("--color-multiplier", multiplier, "colour multiplier, 1 to 1000 (default 1)")->type_name("M");
    app.add_option("--vertex-colors", vertexColors,
                   "the colours of vertex slots 0, 1, ... in the schemes by vertex, as RRGGBB in hex, separated by "
                   "commas (1 to 100 of them); the other slots keep theirs (by default the colour-blind safe palette: "
                   "E69F00,56B4E9,009E73,F0E442,0072B2,D55E00,CC79A7,FFFFFF, then evenly spaced hues)")
        ->type_name("RRGGBB,...");
    app.add_option("--png", png,
                   "write the 500 x 500 picture, with its frame, as PNG, the exploration embedded in a text chunk")
        ->type_name("FILE");
    app.add_option("--grid", grid,
                   "write the hit grid: 250,000 little-endian int32, x-major (cell (x, y) at x * 500 + y)")
        ->type_name("FILE");
    app.add_option("--color-sums", colorSums,
                   "write the colour sums of the schemes by vertex: for each cell, x-major as --grid, the hits "
                   "credited to each vertex times its colour's red, green and blue, added over the vertices: "
                   "3 little-endian uint64 (R, G, B) per cell, 6,000,000 bytes")
        ->type_name("FILE");
    app.add_option("--save", save, "save the exploration as it stands after the runs, for the window or --open")
        ->type_name("FILE");
    app.add_option("--movie", movie,
                   "record the last run's sweep as a 500 x 500 movie, one frame per multiplier, by extension: .mp4 "
                   "(H.264), .webm (VP9), .mkv (FFV1, lossless), .gif; the exploration before it as its comment")
        ->type_name("FILE");
    app.add_option("--movie-mode", movieMode,
                   "alone: each frame shows only its multiplier's hits; growing: the hits so far (default alone)")
        ->type_name("MODE");
    app.add_option("--fps", fps, "frames per second of the movie, 1 to 60 (default 30)")->type_name("N");
    app.add_flag("--soundtrack", soundtrack,
                 "give the movie a sound: each frame's rows as the picture as sound plays a column, as loud as the "
                 "log of the rows' hits in the frame (AAC in .mp4, Opus in .webm, FLAC in .mkv; a .gif holds none)");
    app.add_option("--row", row, "play row Y (0 to 499) of the picture after the sweeps, as a right click does")
        ->type_name("Y");
    app.add_option("--delay", delay, "milliseconds per column of the playback, 10 to 500 (default 130)")
        ->type_name("MS");
    app.add_option("--instrument", instrument, "General MIDI program of the playback, 0 to 127 (default 32)")
        ->type_name("P");
    app.add_flag("--sustain", sustain, "let every note of the playback ring on");
    app.add_flag("--no-sustain", noSustain, "end every note of the playback at its column's end (the default)");
    app.add_option("--low", low, "lowest note of the playback, a MIDI note from 0 to 126 (default 35)")->type_name("L");
    app.add_option("--high", high, "highest note of the playback, a MIDI note from 1 to 127 above L (default 82)")
        ->type_name("H");
    app.add_option("--scale", scaleName, "scale the notes are put on (default chromatic), one of: " + ScaleList())
        ->type_name("NAME");
    app.add_option("--key", keyName,
                   "key of the scale (default C), one of: " + KeyList() +
                       " (any case; Db, Eb, Gb, Ab and Bb are their sharps)")
        ->type_name("NAME");
    app.add_option("--repeats", repeats,
                   "what a row does with a repeated note: designed (switched off until the note changes, the "
                   "default), hold (it rings on) or strike (a note-off and a note-on at every repeat)")
        ->type_name("MODE");
    app.add_option("--midi", midi, "write the playback as a Standard MIDI File (format 0)")->type_name("FILE");
    app.add_option("--wav", wav, "render the playback through the built-in synthesizer to a 44.1 kHz stereo WAV")
        ->type_name("FILE");
    app.add_option("--soundfont", options.SoundFont,
                   "the SoundFont for --wav (default: the system's General MIDI SoundFont)")
        ->type_name("FILE");
    app.add_option("--preview", preview,
                   "after the runs, the window's preview of the multiplier M (0.01 to 2.00): the pass of 100,000 "
                   "iterations the next run would make first if From stood at M, alone on its own maximum, in the "
                   "scheme; the state is left as it is")
        ->type_name("M");
    app.add_option("--preview-png", previewPng, "write the preview as a 500 x 500 PNG, with its frame")
        ->type_name("FILE");
    app.add_option("--trace", trace,
                   "after the runs, print the next N (1 to 1,000,000) iterations that choose a vertex, at the From "
                   "multiplier, one JSON object a line: {\"iteration\": I, \"vertex\": K, \"x\": X, \"y\": Y, "
                   "\"hit\": [PX, PY]} (\"hit\": null outside the picture); the state is left as it is")
        ->type_name("N");
    app.add_option("--picture-midi", pictureMidi,
                   "write the picture's bands of rows played together as a Standard MIDI File (format 1), a "
                   "track per band, each as --row writes a row holding the band's column sums, on its own channel")
        ->type_name("FILE");
    app.add_option("--bands", bands, "bands of --picture-midi, 1 to 15 (default 8), the top band first")
        ->type_name("B");
    app.add_option("--picture-wav", pictureWav,
                   "write the picture as sound to a 44.1 kHz WAV: columns as time from left to right, row Y a sine "
                   "at 55 x 2^(6 x (499 - Y) / 499) Hz, as loud as log(1 + hits), the peak at -1 dBFS")
        ->type_name("FILE");
    app.add_option("--seconds", seconds, "length of --picture-wav, 1 to 600 (default 20)")->type_name("S");
    app.add_option("--poster", poster,
                   "count the runs' hits also on a (500 K) x (500 K) grid, K = 2, 4, 8 or 16: a point (x, y) of the "
                   "picture counts in cell (trunc(x K), trunc(y K)), so each K x K block adds up to its picture "
                   "cell; --png then writes the (500 K) x (500 K) poster (every scheme, K and Q in "
                   "its text chunks) and --grid its (500 K)^2 counts, little-endian int32, x-major. Needs --runs 1 "
                   "or more and no hits in an --open exploration")
        ->type_name("K");
    app.add_option("--quality", quality,
                   "iterations per pass in hundred thousands, 1 to 64 (default 1, the window's 100,000), for "
                   "posters dense at their size; saved with the exploration")
        ->type_name("Q");
    app.add_flag("--png16", options.Png16,
                 "write the poster's PNG with 16 bits per channel, for the schemes whose gray ramp has more "
                 "levels than 8 bits hold: \"Black to White\", \"White to Black\", \"Log Black to White\", "
                 "\"Log White to Black\" and \"Gray Neighbor Shadows\" (65,535 levels where 8 bits have 255)");
    app.add_option("--memory-limit", memoryLimit,
                   "the most memory a poster may take, as bytes or with K, M, G or T (512M, 2G, 1500000000; "
                   "default half the machine's memory): a poster that needs more is refused before any work")
        ->type_name("SIZE");
    // The footer carries the rules that span several options: defaults, band channels, standard
    // output and replacing files only at the end.
    app.footer("Each setting left out (distances, rule, scheme, colour multiplier, delay, instrument, sustain, the\n"
               "notes) keeps the value of the exploration --open names, or else the default shown. --delay,\n"
               "--instrument, --sustain, --low, --high, --scale and --key are saved with the exploration and used\n"
               "by --row.\n"
               "--picture-midi plays band b of B (the rows y with floor(y x B / 500) = b) on MIDI channel b + 1,\n"
               "leaving out 10 (percussion): channels 1 to 9, then 11 to 16; the band sums are measured against\n"
               "the largest band sum as a row's counts are against MaxHits. --picture-wav needs no SoundFont.\n"
               "A FILE of - is standard output (the JSON line then goes to standard error, as with --trace).\n"
               "A file is replaced only once everything was produced, so a run that fails leaves no output; a\n"
               "FIFO or a device is written straight through.");

    RenderCommandLine result;
    try {
        app.parse(argc, argv);
        // Given but empty is a path too, refused with the outputs' own checks.
        if (app.count("--open") > 0) {
            if (open.empty())
                throw BadArgument{"--open: the file name is empty"};
            options.OpenPath = open;
        }
        // Presets and rules are looked up in their tables here. An unknown name throws with the
        // full list of valid ones.
        if (app.count("--preset") > 0) {
            if (FindVertexPreset(preset) == nullptr)
                throw BadArgument{"--preset: '" + PrintableText(preset) +
                                  "' is not a vertex preset; the presets are:" + PresetList()};
            options.Preset = preset;
        }
        if (app.count("--rule") > 0) {
            const VertexRuleInfo* found = FindVertexRule(rule);
            if (found == nullptr)
                throw BadArgument{"--rule: '" + PrintableText(rule) +
                                  "' is not a vertex rule; the rules are:" + RuleList()};
            options.Rule = found->Rule;
        }
        // Every --vertex is parsed before the count is checked, so a malformed one is reported
        // even when there are too many.
        for (const auto& text : vertices)
            options.Vertices.push_back(ParseVertex(text));
        if (options.Vertices.size() > std::size_t(VertexSlots)) {
            throw BadArgument{"--vertex: at most " + std::to_string(VertexSlots) + " vertices, not " +
                              std::to_string(options.Vertices.size())};
        }
        // Slider values are set only when given; the others stay unset, so an --open exploration
        // or the default can supply them.
        if (app.count("--from") > 0)
            options.FromPosition = ParseSliderValue("--from", from, DistanceFromSlider);
        if (app.count("--to") > 0)
            options.ToPosition = ParseSliderValue("--to", to, DistanceToSlider);
        if (app.count("--step") > 0)
            options.StepPosition = ParseSliderValue("--step", step, DistanceStepSlider);
        // --runs is always parsed, from "1" when absent. Zero passes here and is checked against
        // the other options further down, which needs Runs already set.
        options.Runs = ParseWhole("--runs", runs, 0, 1000);
        if (app.count("--color-multiplier") > 0) {
            options.ColorMultiplier =
                ParseWhole("--color-multiplier", multiplier, ColorMultiplierSlider.Min, ColorMultiplierSlider.Max);
        }
        // ColorItemOf returns a negative item for an unknown name.
        if (app.count("--scheme") > 0) {
            if (ColorItemOf(scheme) < 0)
                throw BadArgument{"--scheme: '" + PrintableText(scheme) +
                                  "' is not a colour scheme; the schemes are:" + SchemeList()};
            options.Scheme = scheme;
        }
        if (app.count("--vertex-colors") > 0) {
            std::string problem;
            const std::optional<std::vector<TColor>> colors = ParseVertexColors(vertexColors, problem);
            if (!colors)
                throw BadArgument{"--vertex-colors: " + problem};
            options.VertexColors = *colors;
        }
        if (app.count("--row") > 0)
            options.Row = ParseWhole("--row", row, 0, PictureSize - 1);
        if (app.count("--delay") > 0)
            options.DelayMs = ParseWhole("--delay", delay, MidiDelaySlider.Min, MidiDelaySlider.Max);
        if (app.count("--instrument") > 0)
            options.Instrument = ParseWhole("--instrument", instrument, InstrumentSlider.Min, InstrumentSlider.Max);
        if (app.count("--low") > 0)
            options.LowNote = ParseWhole("--low", low, 0, HighestMidiNote - 1);
        if (app.count("--high") > 0)
            options.HighNote = ParseWhole("--high", high, 1, HighestMidiNote);
        // The order of the two notes is checked here only when both are given.
        if (options.LowNote && options.HighNote && !ValidPitchRange(*options.LowNote, *options.HighNote)) {
            throw BadArgument{"--low " + PrintableText(low) + " and --high " + PrintableText(high) +
                              ": the lowest note must be below the highest"};
        }
        if (app.count("--scale") > 0) {
            const ScaleEntry* entry = FindScale(scaleName);
            if (entry == nullptr)
                throw BadArgument{"--scale: '" + PrintableText(scaleName) + "' is not a scale; the scales are " +
                                  ScaleList()};
            options.Scale = entry->Scale;
        }
        if (app.count("--key") > 0) {
            options.Key = ParseKeyName(keyName);
            if (!options.Key)
                throw BadArgument{"--key: '" + PrintableText(keyName) + "' is not a key; the keys are " + KeyList()};
        }
        if (app.count("--repeats") > 0) {
            options.Repeats = RepeatedNotesFromName(repeats);
            if (!options.Repeats)
                throw BadArgument{"--repeats takes designed, hold or strike, not '" + PrintableText(repeats) + "'"};
        }
        // Both flags together are refused. One of them sets Sustain, and neither leaves it unset.
        if (sustain && noSustain)
            throw BadArgument{"--sustain and --no-sustain contradict each other"};
        if (sustain || noSustain)
            options.Sustain = sustain;
        if (app.count("--png") > 0)
            options.PngPath = png;
        if (app.count("--grid") > 0)
            options.GridPath = grid;
        if (app.count("--save") > 0)
            options.SavePath = save;
        if (app.count("--color-sums") > 0)
            options.ColorSumsPath = colorSums;
        if (app.count("--midi") > 0)
            options.MidiPath = midi;
        if (app.count("--wav") > 0)
            options.WavPath = wav;
        // --movie is checked at once: a non-empty name, an extension MovieFormatOf knows, and at
        // least one run, since it records a run.
        if (app.count("--movie") > 0) {
            if (movie.empty())
                throw BadArgument{"--movie: the file name is empty"};
            if (!MovieFormatOf(movie))
                throw BadArgument{"--movie: " +
                                  MovieRequestProblem(PrintableText(movie, PrintablePathLimit), MovieDefaultFps)};
            if (options.Runs == 0)
                throw BadArgument{"--movie records a run: it needs --runs 1 or more"};
            options.MoviePath = movie;
        }
        if (app.count("--movie-mode") > 0) {
            if (!MovieModeNamed(movieMode))
                throw BadArgument{"--movie-mode takes alone or growing, not '" + PrintableText(movieMode) + "'"};
            options.MovieModeName = movieMode;
        }
        if (app.count("--fps") > 0)
            options.MovieFps = ParseWhole("--fps", fps, MovieMinFps, MovieMaxFps);
        // Movie settings without --movie are refused only after --movie itself was read, so both
        // sides are known.
        if ((app.count("--movie-mode") > 0 || app.count("--fps") > 0) && !options.MoviePath)
            throw BadArgument{"--movie-mode and --fps need --movie FILE"};
        if (soundtrack) {
            if (!options.MoviePath)
                throw BadArgument{"--soundtrack needs --movie FILE"};
            // MovieFormatOf cannot fail here, since --movie was accepted only with a known format.
            if (const std::string problem = MovieSoundtrackProblem(*MovieFormatOf(*options.MoviePath));
                !problem.empty())
                throw BadArgument{"--soundtrack: " + problem};
            options.MovieSoundtrack = true;
        }
        if (app.count("--preview") > 0)
            options.PreviewPosition = ParseSliderValue("--preview", preview, DistanceFromSlider);
        if (app.count("--preview-png") > 0)
            options.PreviewPngPath = previewPng;
        // Both or neither: a preview multiplier without its PNG, or the PNG without a multiplier,
        // is refused.
        if (options.PreviewPosition.has_value() != options.PreviewPngPath.has_value())
            throw BadArgument{"--preview M and --preview-png FILE go together"};
        if (app.count("--trace") > 0)
            options.TraceSteps = ParseWhole("--trace", trace, 1, MostTraceSteps);
        if (app.count("--picture-midi") > 0)
            options.PictureMidiPath = pictureMidi;
        if (app.count("--bands") > 0)
            options.Bands = ParseWhole("--bands", bands, 1, 15);
        // --bands and --seconds are refused without the output they shape.
        if (app.count("--bands") > 0 && !options.PictureMidiPath)
            throw BadArgument{"--bands needs --picture-midi FILE"};
        if (app.count("--picture-wav") > 0)
            options.PictureWavPath = pictureWav;
        if (app.count("--seconds") > 0)
            options.PictureSeconds = ParseWhole("--seconds", seconds, 1, 600);
        if (app.count("--seconds") > 0 && !options.PictureWavPath)
            throw BadArgument{"--seconds needs --picture-wav FILE"};
        // The factor must satisfy IsPosterFactor. The poster then needs an output, at least one
        // run and no --movie. It is checked after every output path was read, so PngPath, GridPath
        // and MoviePath are known.
        if (app.count("--poster") > 0) {
            std::int32_t factor = 0;
            const auto [end, error] = std::from_chars(poster.data(), poster.data() + poster.size(), factor);
            if (error != std::errc() || end != poster.data() + poster.size() || !IsPosterFactor(factor))
                throw BadArgument{"--poster takes 2, 4, 8 or 16, not '" + PrintableText(poster) + "'"};
            options.Poster = factor;
            if (!options.PngPath && !options.GridPath)
                throw BadArgument{"--poster needs --png FILE or --grid FILE to write the poster to"};
            if (options.Runs == 0)
                throw BadArgument{"--poster counts the hits of the command's runs: it needs --runs 1 or more"};
            if (options.MoviePath)
                throw BadArgument{"--poster and --movie cannot go together: the movie records the picture's sweep"};
        }
        // --png16 needs both a poster and a PNG; an ordinary 500 x 500 PNG does not take it.
        if (options.Png16 && !(options.Poster && options.PngPath))
            throw BadArgument{"--png16 writes a poster's PNG in 16 bits: it needs --poster K and --png FILE"};
        if (app.count("--quality") > 0) {
            options.Quality = ParseWhole("--quality", quality, 1, MostQuality);
            if (options.Runs == 0)
                throw BadArgument{"--quality sets the iterations of the runs: it needs --runs 1 or more"};
            // With --movie, only the default quality of 1 is allowed.
            if (options.MoviePath && options.Quality != 1)
                throw BadArgument{"--quality cannot go with --movie, which records passes of 100,000 iterations"};
        }
        // The memory limit only applies to posters: an unreadable size, or one without --poster,
        // is refused.
        if (app.count("--memory-limit") > 0) {
            options.MemoryLimit = ParseMemorySize(memoryLimit);
            if (!options.MemoryLimit)
                throw BadArgument{"--memory-limit takes a size such as 512M, 2G or 1500000000 (bytes, or K, M, G "
                                  "or T for KiB to TiB), not '" +
                                  PrintableText(memoryLimit) + "'"};
            if (!options.Poster)
                throw BadArgument{"--memory-limit limits a poster's memory: it needs --poster K"};
        }
        // --row and a playback output need each other, so either one without the other is refused.
        bool playbackOutput = options.MidiPath || options.WavPath;
        if (options.Row && !playbackOutput)
            throw BadArgument{"--row needs --midi FILE or --wav FILE to write the playback to"};
        if (!options.Row && playbackOutput)
            throw BadArgument{"--midi and --wav need --row Y, the row to play"};
        // Any sound setting given needs somewhere to go: a row's playback, the picture MIDI, or a
        // saved exploration that keeps it.
        bool soundSettings = options.DelayMs || options.Instrument || options.Sustain || options.LowNote ||
                             options.HighNote || options.Scale || options.Key || options.Repeats;
        if (!options.Row && !options.SavePath && !options.PictureMidiPath && soundSettings)
            throw BadArgument{"--delay, --instrument, --sustain, --no-sustain, --low, --high, --scale, --key and "
                              "--repeats need --picture-midi FILE, --row Y or --save FILE"};
        // Zero runs is allowed only when some other work is asked for. --movie, --poster and
        // --quality have already demanded runs above.
        const bool somethingElse = options.OpenPath || options.PngPath || options.GridPath || options.SavePath ||
                                   options.ColorSumsPath || options.Row || options.PreviewPosition ||
                                   options.TraceSteps || options.PictureMidiPath || options.PictureWavPath;
        if (options.Runs == 0 && !somethingElse)
            throw BadArgument{"--runs 0 runs no sweep: it needs something else to do (--open, --png, --grid, --save, "
                              "--color-sums, --row, --preview, --trace, --picture-midi or --picture-wav)"};
        // The SoundFont path is bound directly into options, so app.count tells whether it was
        // given at all; the emptiness test is then separate.
        if (app.count("--soundfont") > 0 && !options.WavPath)
            throw BadArgument{"--soundfont needs --wav FILE"};
        if (app.count("--soundfont") > 0 && options.SoundFont.empty())
            throw BadArgument{"--soundfont: the file name is empty"};
        // Options are moved into the result only once every check has passed.
        result.Options = std::move(options);
    } catch (const CLI::CallForHelp&) {
        // CLI11 signals --help by throwing CallForHelp; the help text becomes the message, with
        // status 0.
        result.Message = app.help();
        result.ExitStatus = 0;
    } catch (const CLI::ParseError& e) {
        // CLI11's own errors, such as an unknown option or a missing value, get a pointer to
        // --help.
        result.Message = std::string("chaosgame-render: ") + e.what() + "\nRun with --help for the options.";
        result.ExitStatus = 2;
    } catch (const BadArgument& e) {
        result.Message = "chaosgame-render: " + e.Message;
        result.ExitStatus = 2;
    }
    return result;
}
