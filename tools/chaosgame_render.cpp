// chaosgame-render: the chaos game without a window, for batch use and for checking pictures.
// It shares every line of the computation with the window: the engine, the painter and the notes.

#include <QBuffer>
#include <QImage>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "chaos_model.h"
#include "grid_painter.h"
#include "image_sink.h"
#include "midi_file.h"
#include "output_files.h"
#include "render_options.h"
#include "scan_recorder.h"
#include "slider_scales.h"
#include "sweep.h"
#include "synth_port.h"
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

std::string PngBytes(const ImageSink& sink)
{
    QImage image(PictureSize, PictureSize, QImage::Format_RGB32);
    for (int y = 0; y < PictureSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < PictureSize; ++x) {
            TColor c = sink.Pixel(x, y);
            line[x] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string GridBytes()
{
    std::string bytes;
    bytes.reserve(std::size_t(CellCount) * 4);
    for (std::int32_t cell : ChaosModel.HitGrid) {
        auto u = std::uint32_t(cell);
        const char le[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
        bytes.append(le, 4);
    }
    return bytes;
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

}  // namespace

int main(int argc, char** argv)
{
    RenderCommandLine commandLine = ParseRenderCommandLine(argc, argv);
    if (!commandLine.Options) {
        std::fputs(commandLine.Message.c_str(), commandLine.ExitStatus == 0 ? stdout : stderr);
        std::fputc('\n', commandLine.ExitStatus == 0 ? stdout : stderr);
        return commandLine.ExitStatus;
    }
    const RenderOptions& options = *commandLine.Options;

    // Everything that can be known before a sweep of many seconds is checked first.
    RequestedOutputs outputs;
    if (std::string refusal; !outputs.Check(options, refusal))
        return Refuse(refusal);
    std::string soundFont;
    if (options.WavPath) {
        soundFont = options.SoundFont.empty() ? FindDefaultSoundFont() : options.SoundFont;
        if (std::string problem = SoundFontProblem(soundFont); !problem.empty())
            return Refuse("--wav: " + problem);
    }

    // The window's steps, in its order: the picture with its frame, the vertex marks, then each
    // "Run" ends with a repaint in the current scheme.
    ImageSink picture;
    DrawFrame(picture);
    ChaosModel.ColorScheme = options.Scheme;
    ChaosModel.ColorMultiplier = options.ColorMultiplier;
    ChaosModel.DistanceFrom = SliderSetting(DistanceFromSlider, options.FromPosition);
    ChaosModel.DistanceTo = SliderSetting(DistanceToSlider, options.ToPosition);
    ChaosModel.DistanceStep = SliderSetting(DistanceStepSlider, options.StepPosition);
    for (auto [x, y] : options.Vertices) {
        PlaceVertex(x, y);
        picture.SetPixel(x, y, ColorBlack);
    }
    ProgressOnTerminal progress(isatty(STDERR_FILENO) && options.ToPosition - options.FromPosition >= 10);
    for (std::int32_t run = 0; run < options.Runs; ++run) {
        RunChaosGame(progress);
        PaintGrid(ChaosModel.ColorScheme, picture);
    }

    // Every output is produced before any is put in place, so that a failure leaves none.
    std::string error;
    if (outputs.Has("--png") && !outputs.Stage("--png", PngBytes(picture), error))
        return Fail(error);
    if (outputs.Has("--grid") && !outputs.Stage("--grid", GridBytes(), error))
        return Fail(error);
    if (options.Row) {
        auto messages = RecordScanRow(ChaosModel, *options.Row, options.DelayMs, options.Instrument, options.Sustain);
        std::string midi;
        if (!EncodeStandardMidiFile(messages, midi, error))
            return Fail("cannot write the playback: " + error);
        if (outputs.Has("--midi") && !outputs.Stage("--midi", midi, error))
            return Fail(error);
        std::string wavFile;
        if (outputs.Has("--wav")) {
            if (!outputs.StageFile("--wav", wavFile, error))
                return Fail(error);
            if (!RenderMidiToWav(midi, soundFont, wavFile, error))
                return Fail("cannot write " + *options.WavPath + ": " + error);
        }
    }
    if (!outputs.Commit(error))
        return Fail(error);

    // Standard output may carry an output; the figures then go where the messages go.
    std::fprintf(outputs.UseStandardOutput() ? stderr : stdout, "{\"maxHits\":%.0f,\"iterationCount\":%lld}\n",
                 ChaosModel.MaxHits, static_cast<long long>(ChaosModel.IterationCount));
    return 0;
}
