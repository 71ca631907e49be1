#include "wav_render.h"

#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fluid_log.h"
#include "synth_engine.h"
#include "synth_port.h"
#include "wav_writer.h"

namespace {

constexpr std::int32_t WavSampleRate = 44100;

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

}  // namespace

std::string SoundFontProblem(const std::string& path)
{
    if (path.empty())
        return NoSoundFontFound();
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return "cannot read the SoundFont " + Quoted(path) + ": " + std::strerror(errno);
    if (!S_ISREG(status.st_mode) || access(path.c_str(), R_OK) != 0)
        return "cannot read the SoundFont " + Quoted(path) + ": " +
               std::strerror(S_ISDIR(status.st_mode) ? EISDIR : errno);
    FluidErrorCapture fluidErrors;
    if (!fluid_is_soundfont(path.c_str()))
        return Quoted(path) + " is not a SoundFont";
    return {};
}

bool RenderMidiToWav(std::string_view midiFile, const std::string& soundFont, const std::string& wavPath,
                     std::string& error, const WavProgress& progress)
{
    FluidErrorCapture fluidErrors;
    const auto fail = [&](const std::string& what) {
        error = what;
        if (!fluidErrors.Text().empty())
            error += " (" + fluidErrors.Text() + ")";
        return false;
    };
    if (midiFile.size() < 14 || midiFile.substr(0, 4) != "MThd")
        return fail("the playback is not a Standard MIDI File");

    SynthEngine synth(WavSampleRate, SynthEngine::Use::Offline);
    if (!synth.Started())
        return fail("FluidSynth cannot start");
    if (!synth.LoadSoundFont(soundFont))
        return fail("cannot load the SoundFont " + Quoted(soundFont));
    if (!synth.PlayMidiFile(midiFile))
        return fail("FluidSynth cannot take the playback");
    WavWriter wav;
    std::string writeError;
    if (!wav.Open(wavPath, WavSampleRate, writeError))
        return fail(writeError);

    // After the last event the player waits for the notes to die away before it reports the end;
    // a note that is never switched off would keep it waiting for ever, so the tail is cut at
    // two seconds.
    constexpr std::int32_t blockFrames = WavSampleRate / 20;  // 50 ms: how often progress is told
    constexpr std::int64_t tailFrames = 2 * std::int64_t(WavSampleRate);
    std::vector<float> block(2 * std::size_t(blockFrames));
    std::int64_t framesAfterEnd = 0;
    while (synth.MidiFilePlaying()) {
        synth.Render(block.data(), blockFrames);
        if (!wav.Write(block.data(), blockFrames, writeError))
            return fail(writeError);
        const double position = synth.MidiFilePosition();
        if (progress && !progress(position))
            return fail("the export was cancelled");
        if (position >= 1.0 && (framesAfterEnd += blockFrames) >= tailFrames)
            break;
    }
    synth.StopMidiFile();
    if (!wav.Finish(writeError))
        return fail(writeError);
    return true;
}
