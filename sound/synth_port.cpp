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
            std::fprintf(stderr, "chaosgame: %s; the notes are not heard\n", NoSoundFontFound().c_str());
        else
            std::fprintf(stderr, "chaosgame: cannot load the SoundFont %s; the notes are not heard\n", tried.c_str());
    });
}

}  // namespace

std::vector<std::string> SoundFontSearchPaths()
{
    QuietFluidSynthLog();
    // FluidSynth's own default first: it is where the distribution's FluidSynth looks (on Debian
    // /usr/share/sounds/sf3/default-GM.sf3 or the sf2 alternative), and users configure it.
    std::vector<std::string> paths;
    if (fluid_settings_t* settings = new_fluid_settings()) {
        char* value = nullptr;
        if (fluid_settings_dupstr(settings, "synth.default-soundfont", &value) == FLUID_OK && value != nullptr) {
            if (*value != '\0')
                paths.emplace_back(value);
            fluid_free(value);
        }
        delete_fluid_settings(settings);
    }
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
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.emplace_back(path);
    }
    return paths;
}

std::string FindDefaultSoundFont()
{
    for (const std::string& path : SoundFontSearchPaths()) {
        if (IsFile(path))
            return path;
    }
    return {};
}

std::string NoSoundFontFound()
{
    std::string message = "no General MIDI SoundFont found; looked for";
    const char* separator = " ";
    for (const std::string& path : SoundFontSearchPaths()) {
        message += separator + path;
        separator = ", ";
    }
    return message + ". Install one (e.g. the timgm6mb-soundfont or fluid-soundfont-gm package)";
}

SynthPort::SynthPort(Options options) : options_(std::move(options)), gainFactor_(options_.GainFactor)
{
    if (options_.LoadInBackground)
        loader_ = std::thread([this] { Load(); });
    else
        Load();
}

SynthPort::~SynthPort()
{
    closing_.store(true);
    if (loader_.joinable())
        loader_.join();
    if (attached_)
        options_.Output->Detach(this);
    delete incoming_.exchange(nullptr);
    delete retired_.exchange(nullptr);
}

std::string SynthPort::SoundFont() const
{
    std::lock_guard lock(soundFontMutex_);
    return soundFont_;
}

void SynthPort::Build(std::int32_t sampleRate)
{
    sampleRate_ = sampleRate;
    engine_ = std::make_unique<SynthEngine>(sampleRate, SynthEngine::Use::Live);
    const std::string soundFont = options_.SoundFont.empty() ? FindDefaultSoundFont() : options_.SoundFont;
    const bool loaded = IsFile(soundFont) && engine_->LoadSoundFont(soundFont);
    hasSoundFont_.store(loaded, std::memory_order_release);
    std::lock_guard lock(soundFontMutex_);
    soundFont_ = loaded ? soundFont : std::string();
    if (!loaded)
        SayOnceThatNoSoundFontExists(soundFont);
}

void SynthPort::Load()
{
    QuietFluidSynthLog();
    AudioOutput* output = options_.Output;
    if (output != nullptr)
        output->OpenInBackground();  // probing the device and loading the SoundFont overlap
    Build(OutputSampleRate);
    if (output != nullptr) {
        // Rare: a device that refuses 44.1 kHz. FluidSynth cannot change its rate once built.
        if (output->Open() && output->SampleRate() != sampleRate_)
            Build(output->SampleRate());
        // Attached also without an output: one may come later, and streams after the first keep
        // the first one's rate.
        attached_ = true;
    }
    ready_.store(true, std::memory_order_release);
    if (attached_)
        output->Attach(this);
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
    if (options_.Output != nullptr)
        options_.Output->OpenInBackground();
}

void SynthPort::Render(float* stereo, std::int32_t frames)
{
    if (frames <= 0)
        return;
    if (!IsReady()) {
        std::fill(stereo, stereo + 2 * std::int64_t(frames), 0.0f);
        return;
    }
    TakeOverChangedEngine();
    if (const double factor = gainFactor_.load(std::memory_order_relaxed); factor != appliedGainFactor_) {
        engine_->SetGain(SynthGain * factor);
        appliedGainFactor_ = factor;
    }
    if (catchingUp_)
        CatchUp();
    while (const auto message = queue_.Pop())
        Apply(*message);
    engine_->Render(stereo, frames);
}

void SynthPort::Apply(std::uint32_t packedMessage)
{
    if ((packedMessage & 0xF0) == 0xC0)
        programChanges_[packedMessage & 0x0F] = packedMessage;
    engine_->Apply(packedMessage);
}

void SynthPort::TakeOverChangedEngine()
{
    if (incoming_.load(std::memory_order_acquire) == nullptr || retired_.load(std::memory_order_acquire) != nullptr)
        return;
    SynthEngine* changed = incoming_.exchange(nullptr, std::memory_order_acq_rel);
    if (changed == nullptr)
        return;
    // Notes still sounding on the old synthesizer end with it; the instruments carry over.
    retired_.store(engine_.release(), std::memory_order_release);
    engine_.reset(changed);
    appliedGainFactor_ = 1.0;
    for (const std::uint32_t programChange : programChanges_) {
        if (programChange != 0)
            engine_->Apply(programChange);
    }
}

bool SynthPort::ChangeSoundFont(const std::string& soundFont, SoundFontChanged finished)
{
    if (!IsReady() || changing_.exchange(true))
        return false;
    // The start-up load or the last change has ended (or is returning): this join is short. Asked
    // from the last change's own `finished`, that thread has nothing left to do but return.
    if (loader_.joinable() && loader_.get_id() == std::this_thread::get_id())
        loader_.detach();
    else if (loader_.joinable())
        loader_.join();
    loader_ = std::thread([this, soundFont, finished = std::move(finished)] {
        const std::string error = LoadChangedSoundFont(soundFont);
        // Free for the next change before anyone is told, so that one chosen at once is taken.
        changing_.store(false);
        if (finished)
            finished(error.empty(), error);
    });
    return true;
}

std::string SynthPort::LoadChangedSoundFont(const std::string& soundFont)
{
    QuietFluidSynthLog();
    delete retired_.exchange(nullptr);
    FluidErrorCapture fluidErrors;
    auto engine = std::make_unique<SynthEngine>(sampleRate_, SynthEngine::Use::Live);
    std::string error;
    if (!engine->Started())
        error = "FluidSynth cannot start.";
    else if (!IsFile(soundFont) || !engine->LoadSoundFont(soundFont))
        error = "The SoundFont '" + soundFont + "' cannot be loaded" +
                (fluidErrors.First().empty() ? std::string() : ": " + fluidErrors.First()) + ".";
    if (error.empty()) {
        delete incoming_.exchange(engine.release(), std::memory_order_acq_rel);
        hasSoundFont_.store(true, std::memory_order_release);
        {
            std::lock_guard lock(soundFontMutex_);
            soundFont_ = soundFont;
        }
        // Until the rendering thread has taken it, the old sound is what is heard.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (incoming_.load(std::memory_order_acquire) != nullptr && !closing_.load() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        delete retired_.exchange(nullptr);
    }
    return error;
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
