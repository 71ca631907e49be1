#include "wav_render.h"

#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "fluid_log.h"
#include "synth_port.h"

namespace {

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

}  // namespace

std::string SoundFontProblem(const std::string& path)
{
    if (path.empty())
        return "no General MIDI SoundFont found (install one, e.g. the fluid-soundfont-gm package)";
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
                     std::string& error)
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

    using Settings = std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)>;
    using Synth = std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)>;
    using Player = std::unique_ptr<fluid_player_t, decltype(&delete_fluid_player)>;
    using Renderer = std::unique_ptr<fluid_file_renderer_t, decltype(&delete_fluid_file_renderer)>;

    const Settings settings(new_fluid_settings(), delete_fluid_settings);
    if (!settings)
        return fail("FluidSynth cannot start");
    if (fluid_settings_setstr(settings.get(), "audio.file.name", wavPath.c_str()) != FLUID_OK ||
        fluid_settings_setstr(settings.get(), "audio.file.type", "wav") != FLUID_OK ||
        fluid_settings_setstr(settings.get(), "audio.file.format", "s16") != FLUID_OK)
        return fail("this FluidSynth cannot write WAV files");
    fluid_settings_setnum(settings.get(), "synth.sample-rate", 44100.0);
    fluid_settings_setint(settings.get(), "synth.audio-channels", 1);  // one stereo pair
    // The player must follow the rendered samples, not the wall clock, or a file rendered faster
    // than real time would lose its rhythm.
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(settings.get(), "synth.lock-memory", 0);

    const Synth synth(new_fluid_synth(settings.get()), delete_fluid_synth);
    if (!synth)
        return fail("FluidSynth cannot start");
    if (fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        return fail("cannot load the SoundFont " + Quoted(soundFont));
    const Player player(new_fluid_player(synth.get()), delete_fluid_player);
    if (!player || fluid_player_add_mem(player.get(), midiFile.data(), midiFile.size()) != FLUID_OK)
        return fail("FluidSynth cannot take the playback");
    Renderer renderer(new_fluid_file_renderer(synth.get()), delete_fluid_file_renderer);
    if (!renderer)
        return fail("FluidSynth cannot create the file");
    if (fluid_player_play(player.get()) != FLUID_OK)
        return fail("FluidSynth cannot play the playback");
    // After the last event the player waits for the notes to die away before it reports the end;
    // a note that is never switched off would keep it waiting for ever, so the tail is cut at
    // two seconds.
    int periodFrames = 64;
    fluid_settings_getint(settings.get(), "audio.period-size", &periodFrames);
    const int tailBlocks = 2 * 44100 / std::max(periodFrames, 1);
    int blocksAfterEnd = 0;
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        if (fluid_file_renderer_process_block(renderer.get()) != FLUID_OK)
            return fail("FluidSynth failed to write the file");
        const int totalTicks = fluid_player_get_total_ticks(player.get());
        if (totalTicks > 0 && fluid_player_get_current_tick(player.get()) >= totalTicks &&
            ++blocksAfterEnd > tailBlocks)
            break;
    }
    fluid_player_stop(player.get());
    fluid_player_join(player.get());
    renderer.reset();  // closes the file
    return true;
}
