// chaosgame-render: the chaos game without a window, for batch use and for checking pictures.
// It shares every line of the computation with the window: the engine, the painter and the notes.

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

#include "chaos_model.h"
#include "color_schemes.h"
#include "color_sums_bytes.h"
#include "exploration.h"
#include "exploration_file.h"
#include "exploration_picture.h"
#include "explorer.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "movie_output.h"
#include "output_files.h"
#include "pass_preview.h"
#include "picture_sound.h"
#include "poster_output.h"
#include "poster_painter.h"
#include "poster_plan.h"
#include "poster_png.h"
#include "printable_text.h"
#include "render_options.h"
#include "slider_scales.h"
#include "sweep.h"
#include "synth_port.h"
#include "trace_output.h"
#include "vertex_presets.h"
#include "vertex_schemes.h"
#include "wav_render.h"

namespace {

// A sweep of many passes can take seconds: show how far it is when someone is watching.
class ProgressOnTerminal : public SweepListener {
public:
    explicit ProgressOnTerminal(bool show) : show_(show) {}
    void SweepProgress(std::int32_t percent) override
    {
        if (!show_ || percent == shown_)
            return;
        shown_ = percent;
        constexpr int width = 40;
        int filled = percent * width / 100;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", width - filled,
                     "", percent);
    }
    void SweepFinished(double, std::int64_t) override
    {
        if (show_ && shown_ >= 0)
            std::fputs("\r\033[K", stderr);
        shown_ = -1;
    }

private:
    bool show_;
    int shown_ = -1;
};

// The notes the command line asks for, over those of the exploration it starts from.
PitchMapping PitchWith(const RenderOptions& options, PitchMapping pitch)
{
    if (options.LowNote)
        pitch.LowestNote = *options.LowNote;
    if (options.HighNote)
        pitch.HighestNote = *options.HighNote;
    if (options.Scale)
        pitch.Scale = *options.Scale;
    if (options.Key)
        pitch.Key = *options.Key;
    return pitch;
}

// The settings the command line gives, over those of the state it starts from.
void ApplySettings(const RenderOptions& options, Explorer& core)
{
    if (options.Preset)
        core.PlacePreset(*FindVertexPreset(*options.Preset));
    if (options.Rule)
        core.SetRule(*options.Rule);
    if (options.FromPosition)
        core.SetFromPosition(*options.FromPosition);
    if (options.ToPosition)
        core.SetToPosition(*options.ToPosition);
    if (options.StepPosition)
        core.SetStepPosition(*options.StepPosition);
    if (options.ColorMultiplier)
        core.SetColorMultiplier(*options.ColorMultiplier);
    if (options.Scheme)
        core.SetScheme(*options.Scheme);
    for (std::size_t slot = 0; slot < options.VertexColors.size(); ++slot)
        core.SetVertexColor(std::int32_t(slot), options.VertexColors[slot]);
    SoundSettings& sound = core.SoundSettingsForEditing();
    if (options.DelayMs)
        sound.ScanDelay = *options.DelayMs;
    if (options.Instrument)
        sound.Instrument = *options.Instrument;
    if (options.Sustain)
        sound.Sustain = *options.Sustain;
    if (options.Repeats)
        sound.Repeats = *options.Repeats;
    sound.Pitch = PitchWith(options, sound.Pitch);
}

// The whole picture heard: its bands as MIDI (--picture-midi), the picture as sound (--picture-wav).
bool StagePictureSound(const RenderOptions& options, const Explorer& core, RequestedOutputs& outputs,
                       std::string& error)
{
    if (options.PictureMidiPath) {
        std::string midi;
        if (!core.PictureAsMidiFile(options.Bands, midi, error)) {
            error = "cannot write the picture's bands: " + error;
            return false;
        }
        if (!outputs.Stage("--picture-midi", midi, error))
            return false;
    }
    if (options.PictureWavPath) {
        std::string wavFile;
        if (!outputs.StageFile("--picture-wav", wavFile, error))
            return false;
        if (!WritePictureWav(core.Model(), options.PictureSeconds, wavFile, error)) {
            error = "cannot write " + PrintableText(*options.PictureWavPath, PrintablePathLimit) + ": " + error;
            return false;
        }
    }
    return true;
}

// Refused before any work: the command line asks for something that cannot be done.
int Refuse(const std::string& reason)
{
    std::fprintf(stderr, "chaosgame-render: %s\n", reason.c_str());
    return 2;
}

// Failed after the sweep; no output was put in place.
int Fail(const std::string& reason)
{
    std::fprintf(stderr, "chaosgame-render: %s\n", reason.c_str());
    return 1;
}

int Render(int argc, char** argv)
{
    RenderCommandLine commandLine = ParseRenderCommandLine(argc, argv);
    if (!commandLine.Options) {
        std::fputs(commandLine.Message.c_str(), commandLine.ExitStatus == 0 ? stdout : stderr);
        std::fputc('\n', commandLine.ExitStatus == 0 ? stdout : stderr);
        return commandLine.ExitStatus;
    }
    const RenderOptions& options = *commandLine.Options;

    // Everything that can be known before a sweep of many seconds is checked first.
    const bool opened = options.OpenPath.has_value();
    // The state the command starts from: the window's at start-up, or an opened one.
    auto core = std::make_unique<Explorer>();
    if (opened) {
        ExplorationReadResult read = LoadExplorationFile(*options.OpenPath);
        if (!read.Value)
            return Refuse("--open: " + read.Problem);
        core->Restore(*read.Value);
    }
    const Exploration& state = core->State();
    const std::size_t startVertices =
        options.Preset ? FindVertexPreset(*options.Preset)->Vertices.size() : std::size_t(state.Model.VertexCount);
    if (startVertices + options.Vertices.size() > std::size_t(VertexSlots)) {
        return Refuse(
            "--vertex: " +
            (options.Preset ? "the preset " + *options.Preset : PrintableText(*options.OpenPath, PrintablePathLimit)) +
            " has " + std::to_string(startVertices) + " vertices, and " + std::to_string(options.Vertices.size()) +
            " more make more than " + std::to_string(VertexSlots));
    }
    if (const PitchMapping pitch = PitchWith(options, state.Sound.Pitch);
        !ValidPitchRange(pitch.LowestNote, pitch.HighestNote)) {
        return Refuse((options.LowNote ? "--low " : "--high ") +
                      std::to_string(options.LowNote ? pitch.LowestNote : pitch.HighestNote) + ": the lowest note " +
                      std::to_string(pitch.LowestNote) + " must be below the highest note " +
                      std::to_string(pitch.HighestNote));
    }
    if (const PitchMapping pitch = PitchWith(options, state.Sound.Pitch); !ScaleMissesRange(pitch).empty()) {
        // The options that made the mapping, named as given; those not given come from --open.
        std::string given;
        const auto name = [&](bool present, const char* option) {
            if (present)
                given += (given.empty() ? "" : ", ") + std::string(option);
        };
        name(options.LowNote.has_value(), "--low");
        name(options.HighNote.has_value(), "--high");
        name(options.Scale.has_value(), "--scale");
        name(options.Key.has_value(), "--key");
        return Refuse(given + ": the " + ScaleMissesRange(pitch) + ", so a row would sound notes off the scale");
    }
    RequestedOutputs outputs;
    if (std::string refusal; !outputs.Check(options, refusal))
        return Refuse(refusal);
    // A file may hold a count that leaves room for one more run of 100,000-iteration passes only.
    if (options.Quality != 1 && state.Model.IterationCount > ExplorationMaxIterationCountAt(options.Quality))
        return Refuse("--quality " + std::to_string(options.Quality) + ": the exploration --open starts from has run " +
                      std::to_string(state.Model.IterationCount) +
                      " iterations, too many for a run of this quality to count in 64 bits");
    // A poster is planned before anything else is done: its memory, its scheme, its start.
    if (options.Poster) {
        const bool byVertex = FindVertexScheme(options.Scheme.value_or(state.Model.ColorScheme)) != nullptr;
        if (std::string refusal = PosterMemoryRefusal(options, !outputs.WritesToFile("--grid"), byVertex);
            !refusal.empty())
            return Refuse(refusal);
        const auto& cells = state.Model.HitGrid;
        if (std::any_of(cells.begin(), cells.end(), [](std::int32_t count) { return count != 0; }))
            return Refuse("--poster counts the hits of the command's own runs, and the exploration --open starts "
                          "from has hits already: start from one without (after a Reset), or leave out --open");
    }
    if (options.TraceSteps && outputs.UseStandardOutput())
        return Refuse("--trace prints to standard output, which an output of - already takes");
    std::string soundFont;
    if (options.WavPath) {
        soundFont = options.SoundFont.empty() ? FindDefaultSoundFont() : options.SoundFont;
        if (std::string problem = SoundFontProblem(soundFont); !problem.empty())
            return Refuse("--wav: " + problem);
        // A damaged SoundFont would otherwise be found only after the sweep.
        if (std::string problem = SoundFontLoadProblem(soundFont); !problem.empty())
            return Refuse("--wav: " + problem);
    }

    // The window's steps, in its order: the picture as the state shows it, the vertex marks, then
    // each "Run" ends with a repaint in the current scheme.
    ApplySettings(options, *core);
    // A megabyte: on the heap, where running short of memory is an exception and not a crash.
    const auto canvas = std::make_unique<ImageSink>();
    ImageSink& picture = *canvas;
    picture.Refresh();
    core->ShowState(picture);
    for (auto [x, y] : options.Vertices) {
        core->Place(x, y);
        picture.SetPixel(x, y, ColorBlack);
    }
    const TChaosModel& model = core->Model();
    if (options.Poster && options.PngPath) {
        if (std::string refusal = PosterPainter::Refusal(model.ColorScheme, options.Png16); !refusal.empty())
            return Refuse((options.Png16 ? "--png16: " : "--poster with --png: ") + refusal);
    }
    std::unique_ptr<PosterGrid> poster;
    if (options.Poster) {
        try {
            poster = std::make_unique<PosterGrid>(*options.Poster);
        } catch (const std::bad_alloc&) {
            return Fail("--poster " + std::to_string(*options.Poster) + ": the " +
                        MemorySizeText(PosterGridBytes(*options.Poster)) +
                        " of the poster's counts could not be had (out of memory)");
        }
        if (options.PngPath && FindVertexScheme(model.ColorScheme) != nullptr) {
            try {
                poster->KeepColorSums(PosterColorsOf(core->Palette()));
            } catch (const std::bad_alloc&) {
                return Fail("--poster " + std::to_string(*options.Poster) + ": the " +
                            MemorySizeText(PosterColorSumBytes(*options.Poster)) +
                            " of the poster's colour sums could not be had (out of memory)");
            }
        }
    }
    const bool longSweep = std::lround(model.DistanceTo * 100) - std::lround(model.DistanceFrom * 100) >= 10;
    ProgressOnTerminal progress(isatty(STDERR_FILENO) && (longSweep || options.MoviePath));
    std::string error;
    for (std::int32_t run = 0; run < options.Runs; ++run) {
        if (options.MoviePath && run == options.Runs - 1) {
            // The movie records the last run, and says as its comment what that run starts from.
            if (!RecordMovieRun(options, outputs, *core, progress, error)) {
                progress.SweepFinished(0, 0);
                return Fail(error);
            }
        } else if (poster || options.Quality != 1) {
            core->RunAtQuality(progress, options.Quality, poster.get());
        } else {
            core->Run(progress);
        }
        core->PaintPicture(picture);
    }

    // Every output is produced before any is put in place, so that a failure leaves none.
    if (outputs.Has("--png") && poster) {
        std::string path;
        if (!outputs.StageFile("--png", path, error))
            return Fail(error);
        if (!WritePosterPng(path, *poster, state, options.Png16 ? 16 : 8, error))
            return Fail("cannot write " + PrintableText(*options.PngPath, PrintablePathLimit) + ": " + error);
    } else if (outputs.Has("--png")) {
        const std::string png = PictureBytesWithExploration(picture, state);
        if (png.empty())
            return Fail("cannot write " + PrintableText(*options.PngPath, PrintablePathLimit) +
                        ": the picture could not be encoded as PNG");
        if (!outputs.Stage("--png", png, error))
            return Fail(error);
    }
    if (outputs.Has("--grid") && poster && !outputs.Stage("--grid", PosterGridAsBytes(*poster), error))
        return Fail(error);
    if (outputs.Has("--grid") && !poster && !outputs.Stage("--grid", GridAsBytes(model), error))
        return Fail(error);
    if (outputs.Has("--color-sums") &&
        !outputs.Stage("--color-sums", ColorSumsAsBytes(ColorSums(core->Credits(), core->Palette())), error))
        return Fail(error);
    if (outputs.Has("--save") && !outputs.Stage("--save", WriteExploration(state), error))
        return Fail(error);
    if (options.PreviewPosition) {
        // What the window shows while the From slider is at the position; the state stays as it is.
        const auto shown = std::make_unique<ImageSink>();
        PassPreview preview;
        preview.Paint(*core, SliderSetting(DistanceFromSlider, *options.PreviewPosition), *shown);
        const std::string png = PictureBytes(*shown);
        if (png.empty())
            return Fail("cannot write " + PrintableText(*options.PreviewPngPath, PrintablePathLimit) +
                        ": the preview could not be encoded as PNG");
        if (!outputs.Stage("--preview-png", png, error))
            return Fail(error);
    }
    if (options.Row) {
        std::string midi;
        if (!core->RowAsMidiFile(*options.Row, midi, error))
            return Fail("cannot write the playback: " + error);
        if (outputs.Has("--midi") && !outputs.Stage("--midi", midi, error))
            return Fail(error);
        std::string wavFile;
        if (outputs.Has("--wav")) {
            if (!outputs.StageFile("--wav", wavFile, error))
                return Fail(error);
            if (!RenderMidiToWav(midi, soundFont, wavFile, error))
                return Fail("cannot write " + PrintableText(*options.WavPath, PrintablePathLimit) + ": " + error);
        }
    }
    if (!StagePictureSound(options, *core, outputs, error))
        return Fail(error);
    if (!outputs.Commit(error))
        return Fail(error);
    if (options.TraceSteps && !PrintTrace(model, core->Generator(), *options.TraceSteps, stdout))
        return Fail("cannot print the trace: standard output refused it");

    // Standard output may carry an output or the trace; the figures then go where the messages go.
    std::fprintf(outputs.UseStandardOutput() || options.TraceSteps ? stderr : stdout,
                 "{\"maxHits\":%.0f,\"iterationCount\":%lld}\n", model.MaxHits,
                 static_cast<long long>(model.IterationCount));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Past a file size limit (ulimit -f) a write then fails with "File too large" and is reported
    // like any failed write, instead of the signal ending the process with a temporary left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // Leaving through an exception unwinds the outputs, which remove what they staged.
    try {
        return Render(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::system_error& e) {
        // A thread that cannot be started lacks the memory for its stack.
        if (e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory)
            return Fail("out of memory (no thread could be started)");
        return Fail(std::string("stopped by an unexpected error: ") + e.what());
    } catch (const std::exception& e) {
        return Fail(std::string("stopped by an unexpected error: ") + e.what());
    }
}
