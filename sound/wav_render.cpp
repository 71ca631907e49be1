#include "wav_render.h"

#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fluid_log.h"
#include "synth_engine.h"
#include "synth_port.h"
#include "wav_writer.h"

namespace {

constexpr std::int32_t WavSampleRate = 44100;

// The largest magnitude of a block of samples.
float BlockPeak(const std::vector<float>& block)
{
    float peak = 0.0f;
    for (const float sample : block)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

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
    if (S_ISDIR(status.st_mode))
        return "cannot read the SoundFont " + Quoted(path) + ": " + std::strerror(EISDIR);
    // A device or a FIFO has no size to check and may never end (/dev/zero).
    if (!S_ISREG(status.st_mode))
        return Quoted(path) + " is not a regular file, so not a SoundFont";
    if (access(path.c_str(), R_OK) != 0)
        return "cannot read the SoundFont " + Quoted(path) + ": " + std::strerror(errno);
    FluidErrorCapture fluidErrors;
    if (!fluid_is_soundfont(path.c_str()))
        return Quoted(path) + " is not a SoundFont";
    return {};
}

std::string SoundFontLoadProblem(const std::string& path)
{
    FluidErrorCapture fluidErrors;
    SynthEngine synth(WavSampleRate, SynthEngine::Use::Offline);
    if (!synth.Started())
        return "FluidSynth cannot start";
    if (!synth.LoadSoundFont(path))
        return Quoted(path) + " is a damaged SoundFont" +
               (fluidErrors.First().empty() ? std::string() : ": " + fluidErrors.First());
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

    // After the last event the notes are left to die away, reverberation and all, until a whole
    // block stays under SilenceLevel once the limiter has let out what the synthesizer made up to
    // the end; a sound that never ends (a note never switched off) is cut at LongestTailSeconds.
    constexpr std::int32_t blockFrames = WavSampleRate / 20;  // 50 ms: how often progress is told
    constexpr std::int64_t longestTailFrames = std::int64_t(LongestTailSeconds * WavSampleRate);
    std::vector<float> block(2 * std::size_t(blockFrames));
    std::int64_t framesAfterEnd = 0;
    for (;;) {
        synth.Render(block.data(), blockFrames);
        if (!wav.Write(block.data(), blockFrames, writeError))
            return fail(writeError);
        const bool ended = !synth.MidiFilePlaying() || synth.MidiFilePosition() >= 1.0;
        if (progress && !progress(ended ? 1.0 : synth.MidiFilePosition()))
            return fail("the export was cancelled");
        if (!ended)
            continue;
        framesAfterEnd += blockFrames;
        const bool silent = framesAfterEnd > blockFrames + synth.LatencyFrames() && BlockPeak(block) < SilenceLevel;
        if (silent || framesAfterEnd >= longestTailFrames)
            break;
    }
    synth.StopMidiFile();
    if (!wav.Finish(writeError))
        return fail(writeError);
    return true;
}
