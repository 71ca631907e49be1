/*
 * Wraps one FluidSynth synthesizer, an optional MIDI file player driving it, and a peak limiter on
 * its output. The constructor builds the settings and the synth, and leaves Synth null when
 * FluidSynth cannot start. After that, every member checks Started() and does nothing or renders
 * silence. Apply unpacks a packed channel message into the matching FluidSynth call. Render has
 * FluidSynth write interleaved stereo, then runs the limiter over it in place.
 */
#include "synth_engine.h"

#include <fluidsynth.h>

#include <algorithm>

#include "library_chatter.h"

struct SynthEngine::Fluid {
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;
    fluid_player_t* Player = nullptr;

    // Frees in dependency order: the player is stopped and its thread joined before the synth it
    // drives is deleted, and the synth goes before the settings it was made from.
    ~Fluid()
    {
        if (Player != nullptr) {
            fluid_player_stop(Player);
            fluid_player_join(Player);
            delete_fluid_player(Player);
        }
        if (Synth != nullptr)
            delete_fluid_synth(Synth);
        if (Settings != nullptr)
            delete_fluid_settings(Settings);
    }
};

SynthEngine::SynthEngine(std::int32_t sampleRate, Use use)
    : fluid_(std::make_unique<Fluid>()), limiter_(SynthCeiling, sampleRate)
{
    fluid_->Settings = new_fluid_settings();
    // Without settings no synth is made, so Started() stays false.
    if (fluid_->Settings == nullptr)
        return;
    fluid_settings_setnum(fluid_->Settings, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(fluid_->Settings, "synth.gain", SynthGain);
    fluid_settings_setint(fluid_->Settings, "synth.audio-channels", 1);  // one stereo pair
    // Only the thread that renders touches the synthesizer.
    fluid_settings_setint(fluid_->Settings, "synth.threadsafe-api", 0);
    if (use == Use::Offline) {
        // A file's player must follow the rendered samples, not the wall clock, or a file rendered
        // faster than real time would lose its rhythm.
        fluid_settings_setstr(fluid_->Settings, "player.timing-source", "sample");
        // Nothing waits for the samples: page faults cost nothing that matters.
        fluid_settings_setint(fluid_->Settings, "synth.lock-memory", 0);
    }
    // new_fluid_synth can return null, and that null is what Started() reports.
    fluid_->Synth = new_fluid_synth(fluid_->Settings);
}

SynthEngine::~SynthEngine() = default;

bool SynthEngine::Started() const
{
    return fluid_->Synth != nullptr;
}

bool SynthEngine::LoadSoundFont(const std::string& path)
{
    const QuietGlibMessages quiet;
    // The final 1 asks FluidSynth to reset the presets on every channel after loading, so the new
    // font's instruments take effect at once.
    return Started() && fluid_synth_sfload(fluid_->Synth, path.c_str(), 1) != FLUID_FAILED;
}

void SynthEngine::SetGain(double gain)
{
    if (Started())
        fluid_synth_set_gain(fluid_->Synth, float(gain));
}

void SynthEngine::Apply(std::uint32_t packedMessage)
{
    if (!Started())
        return;
    // Byte 0 holds the status in its high nibble and the channel in its low nibble, then come the
    // two data bytes. For 0x00403C91 that is status 0x90, channel 1, key 0x3C and velocity 0x40.
    const int status = int(packedMessage & 0xF0);
    const int channel = int(packedMessage & 0x0F);
    const int data1 = int(packedMessage >> 8 & 0xFF);
    const int data2 = int(packedMessage >> 16 & 0xFF);
    // FluidSynth checks the ranges itself and ignores what is out of them.
    switch (status) {
    case 0x80:
        fluid_synth_noteoff(fluid_->Synth, channel, data1);
        break;
    case 0x90:
        // By MIDI convention, a note-on with velocity 0 is a note-off.
        if (data2 == 0)
            fluid_synth_noteoff(fluid_->Synth, channel, data1);
        else
            fluid_synth_noteon(fluid_->Synth, channel, data1, data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(fluid_->Synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(fluid_->Synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(fluid_->Synth, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(fluid_->Synth, channel, data1);
        break;
    case 0xE0:
        // The 14-bit bend value has its low seven bits in data1 and its high seven in data2: data1
        // 0 and data2 64 give 8192, the centre.
        fluid_synth_pitch_bend(fluid_->Synth, channel, data1 | data2 << 7);
        break;
    default:
        break;
    }
}

bool SynthEngine::PlayMidiFile(std::string_view file)
{
    // Only one file per engine: once a player exists, even a stopped one, later calls return
    // false.
    if (!Started() || fluid_->Player != nullptr)
        return false;
    fluid_->Player = new_fluid_player(fluid_->Synth);
    // If adding or playing fails, the player stays in Fluid and is freed by its destructor.
    return fluid_->Player != nullptr && fluid_player_add_mem(fluid_->Player, file.data(), file.size()) == FLUID_OK &&
           fluid_player_play(fluid_->Player) == FLUID_OK;
}

bool SynthEngine::MidiFilePlaying() const
{
    return fluid_->Player != nullptr && fluid_player_get_status(fluid_->Player) == FLUID_PLAYER_PLAYING;
}

double SynthEngine::MidiFilePosition() const
{
    if (fluid_->Player == nullptr)
        return 0.0;
    // Until the player has parsed the file, the total is not positive, so the position reports 0
    // rather than dividing by it.
    const int total = fluid_player_get_total_ticks(fluid_->Player);
    if (total <= 0)
        return 0.0;
    // The clamp keeps a current tick past the total from reporting more than 1.
    return std::clamp(double(fluid_player_get_current_tick(fluid_->Player)) / total, 0.0, 1.0);
}

void SynthEngine::StopMidiFile()
{
    if (fluid_->Player == nullptr)
        return;
    fluid_player_stop(fluid_->Player);
    // The player is kept after joining, so PlayMidiFile still refuses a second file.
    fluid_player_join(fluid_->Player);
}

void SynthEngine::Render(float* stereo, std::int32_t frames, float* limiterGains)
{
    if (frames <= 0)
        return;
    if (!Started()) {
        // When FluidSynth never started, silence and a gain of 1 for each frame keep the buffers'
        // contents defined.
        std::fill(stereo, stereo + 2 * std::int64_t(frames), 0.0f);
        if (limiterGains != nullptr)
            std::fill(limiterGains, limiterGains + frames, 1.0f);
        return;
    }
    // Left goes to offset 0 and right to offset 1 of the same buffer, each with stride 2, which
    // gives interleaved L R pairs.
    fluid_synth_write_float(fluid_->Synth, frames, stereo, 0, 2, stereo, 1, 2);
    limiter_.Process(stereo, frames, limiterGains);
}
