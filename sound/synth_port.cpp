#include "synth_port.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

#include "fluid_log.h"

namespace {

bool IsFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

void SayOnceThatNoSoundFontExists(const std::string& tried)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        if (tried.empty())
            std::fprintf(stderr, "chaosgame: no General MIDI SoundFont found; the notes are not heard\n");
        else
            std::fprintf(stderr, "chaosgame: cannot load the SoundFont %s; the notes are not heard\n", tried.c_str());
    });
}

}  // namespace

std::string FindDefaultSoundFont()
{
    QuietFluidSynthLog();
    // FluidSynth's own default first: it is where the distribution's FluidSynth looks (on Debian
    // /usr/share/sounds/sf3/default-GM.sf3 or the sf2 alternative), and users configure it.
    std::string fluidDefault;
    if (fluid_settings_t* settings = new_fluid_settings()) {
        char* value = nullptr;
        if (fluid_settings_dupstr(settings, "synth.default-soundfont", &value) == FLUID_OK && value != nullptr) {
            fluidDefault = value;
            fluid_free(value);
        }
        delete_fluid_settings(settings);
    }
    if (IsFile(fluidDefault))
        return fluidDefault;

    static const char* const distributionPaths[] = {
        // Debian and Ubuntu: the alternatives link to whichever GM SoundFont package is installed
        // (fluid-soundfont-gm, timgm6mb-soundfont, ...), then those packages' own files.
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        // Fedora, Arch and openSUSE keep SoundFonts here.
        "/usr/share/soundfonts/default-GM.sf2",
        "/usr/share/soundfonts/FluidR3_GM.sf2",
        "/usr/share/soundfonts/TimGM6mb.sf2",
    };
    for (const char* path : distributionPaths) {
        if (IsFile(path))
            return path;
    }
    return {};
}

struct SynthPort::Fluid {
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;

    ~Fluid() { Clear(); }
    void Clear()
    {
        if (Synth != nullptr)
            delete_fluid_synth(Synth);
        if (Settings != nullptr)
            delete_fluid_settings(Settings);
        Synth = nullptr;
        Settings = nullptr;
    }
};

SynthPort::SynthPort(Options options) : options_(std::move(options)), fluid_(std::make_unique<Fluid>())
{
    if (options_.LoadInBackground)
        loader_ = std::thread([this] { Load(); });
    else
        Load();
}

SynthPort::~SynthPort()
{
    if (loader_.joinable())
        loader_.join();
    if (attached_)
        AudioOutput::Instance().Detach(this);
}

void SynthPort::Build(std::int32_t sampleRate)
{
    fluid_->Clear();
    hasSoundFont_ = false;
    sampleRate_ = sampleRate;
    limiter_ = PeakLimiter(SynthCeiling, sampleRate);

    fluid_->Settings = new_fluid_settings();
    if (fluid_->Settings == nullptr)
        return;
    fluid_settings_setnum(fluid_->Settings, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(fluid_->Settings, "synth.gain", SynthGain);
    // Only the thread that renders touches the synthesizer; the queue is the hand-over.
    fluid_settings_setint(fluid_->Settings, "synth.threadsafe-api", 0);
    fluid_->Synth = new_fluid_synth(fluid_->Settings);
    if (fluid_->Synth == nullptr)
        return;
    const std::string soundFont = options_.SoundFont.empty() ? FindDefaultSoundFont() : options_.SoundFont;
    hasSoundFont_ = IsFile(soundFont) && fluid_synth_sfload(fluid_->Synth, soundFont.c_str(), 1) != FLUID_FAILED;
    if (!hasSoundFont_)
        SayOnceThatNoSoundFontExists(soundFont);
}

void SynthPort::Load()
{
    QuietFluidSynthLog();
    AudioOutput& output = AudioOutput::Instance();
    if (options_.PlayThroughAudioOutput)
        output.OpenInBackground();  // probing the device and loading the SoundFont overlap
    Build(OutputSampleRate);
    if (options_.PlayThroughAudioOutput) {
        // Rare: a device that refuses 44.1 kHz. FluidSynth cannot change its rate once built.
        if (output.Open() && output.SampleRate() != sampleRate_)
            Build(output.SampleRate());
        // Attached also without an output: one may come later, and streams after the first keep
        // the first one's rate.
        attached_ = true;
    }
    ready_.store(true, std::memory_order_release);
    if (attached_)
        output.Attach(this);
}

bool SynthPort::WaitUntilReady(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!IsReady()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SynthPort::Send(std::uint32_t packedMessage)
{
    if (!queue_.Push(packedMessage))
        dropped_.fetch_add(1, std::memory_order_relaxed);
    if (options_.PlayThroughAudioOutput)
        AudioOutput::Instance().OpenInBackground();
}

void SynthPort::Apply(std::uint32_t packedMessage)
{
    if (fluid_->Synth == nullptr)
        return;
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
        fluid_synth_pitch_bend(fluid_->Synth, channel, data1 | data2 << 7);
        break;
    default:
        break;
    }
}

void SynthPort::Render(float* stereo, std::int32_t frames)
{
    if (frames <= 0)
        return;
    if (!IsReady() || fluid_->Synth == nullptr) {
        std::fill(stereo, stereo + 2 * std::int64_t(frames), 0.0f);
        return;
    }
    if (catchingUp_)
        CatchUp();
    while (const auto message = queue_.Pop())
        Apply(*message);
    fluid_synth_write_float(fluid_->Synth, frames, stereo, 0, 2, stereo, 1, 2);
    limiter_.Process(stereo, frames);
}

void SynthPort::Resume()
{
    catchingUp_ = true;
}

void SynthPort::CatchUp()
{
    catchingUp_ = false;
    // Everything but notes is applied in order; of the notes only the last message per key.
    while (const auto message = queue_.Pop()) {
        const std::uint32_t status = *message & 0xF0;
        if (status == 0x80 || status == 0x90)
            lastNoteMessage_[std::size_t(*message & 0x0F) * 256 + (*message >> 8 & 0xFF)] = *message;
        else
            Apply(*message);
    }
    for (std::uint32_t& message : lastNoteMessage_) {
        if (message != 0)
            Apply(message);
        message = 0;
    }
}

std::unique_ptr<MidiPort> OpenSynthesizerPort()
{
    return std::make_unique<SynthPort>(SynthPort::Options{});
}
