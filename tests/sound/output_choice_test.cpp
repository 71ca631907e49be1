// The Sound menu's choices beneath the window: where the notes go, the built-in synthesizer's
// SoundFont and its volume.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "audio_stream.h"
#include "output_choice.h"
#include "sound_font.h"
#include "sound_system.h"
#include "sound_test_support.h"
#include "synth_choice.h"
#include "synth_port.h"

namespace sound_test {
namespace {

// What each port received, in the order it was sent across all of them; 0 marks a port closed.
using PortLog = std::vector<std::pair<std::string, std::uint32_t>>;

class LoggingPort final : public MidiPort {
public:
    LoggingPort(std::string name, PortLog& log) : name_(std::move(name)), log_(log) {}
    ~LoggingPort() override { log_.emplace_back(name_, 0u); }
    void Send(std::uint32_t packedMessage) override { log_.emplace_back(name_, packedMessage); }

private:
    std::string name_;
    PortLog& log_;
};

PortLog On(const std::string& port, const Messages& messages)
{
    PortLog log;
    for (const std::uint32_t message : messages)
        log.emplace_back(port, message);
    return log;
}
PortLog Closed(const std::string& port)
{
    return {{port, 0u}};
}

// An audio output with no sound card behind it: a synthesizer on it is rendered by the test.
class NoAudioDevice final : public AudioDevice {
public:
    std::unique_ptr<AudioStream> Open(AudioStreamClient&, std::span<const std::int32_t>) override { return nullptr; }
};
std::unique_ptr<AudioOutput> SilentAudioOutput()
{
    return std::make_unique<AudioOutput>(std::make_unique<NoAudioDevice>(),
                                         [] { return std::chrono::steady_clock::now(); });
}

// A sound system whose output at start-up is port "A", told instrument 73 at start-up.
class OutputChoiceTest : public SoundTest {
protected:
    OutputChoiceTest()
    {
        sound_.OpenInstead([this] { return std::unique_ptr<MidiPort>(new LoggingPort("A", log_)); });
        sound_.Open();
        voice.Wire = &sound_.Wire();
        settings.Instrument = 73;
        SendProgramChange(voice, settings);
    }

    PortLog log_;  // outlives the system's port, which logs its closing
    std::unique_ptr<AudioOutput> audio_ = SilentAudioOutput();
    SoundSystem sound_{*audio_};
};

TEST_F(OutputChoiceTest, SwitchingSilencesTheOldOutputAndCarriesTheInstrumentOver)
{
    std::string error;
    SendNoteOn(voice, 60);
    ASSERT_TRUE(sound_.Switch({MidiOutputKind::Silent, {}}, voice, settings, error)) << error;
    SendNoteOn(voice, 61);
    settings.Instrument = 5;
    ASSERT_TRUE(sound_.Switch({MidiOutputKind::BuiltInSynthesizer, {}}, voice, settings, error)) << error;
    EXPECT_EQ(log_, On("A", ProgramChange(73) + NoteOn(60) + Quiet()) + Closed("A"));
    EXPECT_EQ(sound_.Output().Kind, MidiOutputKind::BuiltInSynthesizer);
    EXPECT_NE(dynamic_cast<SynthPort*>(sound_.Port()), nullptr);
    // What the built-in synthesizer was told on the way in is heard in BuiltInSynthTest.
}

TEST_F(OutputChoiceTest, AnOutputThatCannotBeOpenedChangesNothing)
{
    log_.clear();
    std::string error;
    const MidiOutputChoice gone{MidiOutputKind::ExternalPort, "no port is called this \x01"};
    EXPECT_FALSE(sound_.Switch(gone, voice, settings, error));
    EXPECT_NE(error.find("no port is called this"), std::string::npos) << error;
    EXPECT_EQ(sound_.Output().Kind, MidiOutputKind::BuiltInSynthesizer);
    SendNoteOn(voice, 60);
    EXPECT_EQ(log_, On("A", NoteOn(60)));
}

TEST_F(OutputChoiceTest, NoneSilencesAndTheListOffersTheSynthesizerThePortsAndNone)
{
    log_.clear();
    std::string error;
    EXPECT_TRUE(sound_.Switch({MidiOutputKind::Silent, {}}, voice, settings, error)) << error;
    EXPECT_EQ(sound_.Port(), nullptr);
    EXPECT_EQ(sound_.Output().Kind, MidiOutputKind::Silent);
    SendNoteOn(voice, 60);
    EXPECT_EQ(log_, On("A", Quiet()) + Closed("A"));

    const std::vector<MidiOutputChoice> outputs = AvailableMidiOutputs();
    ASSERT_GE(outputs.size(), 2u);
    EXPECT_EQ(MidiOutputCaption(outputs.front()), "Built-in synthesizer");
    EXPECT_EQ(MidiOutputCaption(outputs.back()), "None (silent)");
    for (std::size_t i = 1; i + 1 < outputs.size(); ++i)
        EXPECT_EQ(outputs[i].Kind, MidiOutputKind::ExternalPort);
}

// The point of a sound system that is owned: two of them (two windows, a window and a test) share
// no choice.
TEST_F(OutputChoiceTest, TwoSoundSystemsKeepTheirChoicesApart)
{
    SoundSystem other{*audio_};
    other.Preselect({MidiOutputKind::Silent, {}});
    other.Open();
    EXPECT_EQ(other.Output().Kind, MidiOutputKind::Silent);
    EXPECT_EQ(sound_.Output().Kind, MidiOutputKind::BuiltInSynthesizer);

    ASSERT_TRUE(other.SetSynthVolume(6));
    EXPECT_EQ(other.SynthVolumeStep(), 6);
    EXPECT_EQ(sound_.SynthVolumeStep(), DefaultSynthVolumeStep);

    REQUIRE_SOUNDFONT();
    std::string error;
    const std::string chosen = std::filesystem::canonical(test_support::DebianDefaultSoundFont).string();
    ASSERT_TRUE(other.ChooseSoundFont(chosen, error)) << error;
    EXPECT_EQ(other.SoundFont(), chosen);
    EXPECT_EQ(sound_.SoundFont(), "");
    EXPECT_EQ(sound_.SoundFontLoadStatus().State, SoundFontLoad::None);

    // A switch of one leaves the other's port and wire alone.
    NoteVoice otherVoice{&other.Wire()};
    ASSERT_TRUE(other.Switch({MidiOutputKind::Silent, {}}, otherVoice, settings, error)) << error;
    log_.clear();
    SendNoteOn(voice, 60);
    EXPECT_EQ(log_, On("A", NoteOn(60)));
}

using test_support::DebianDefaultSoundFont;

// Renders in buffers of 512 frames, as the audio callback would; returns the left channel.
std::vector<float> RenderLeft(SynthPort& port, double seconds)
{
    const std::int32_t total = std::int32_t(seconds * port.SampleRate());
    std::vector<float> left, stereo(2 * 512);
    for (std::int32_t done = 0; done < total; done += 512) {
        port.Render(stereo.data(), 512);
        for (std::int32_t i = 0; i < 512; ++i)
            left.push_back(stereo[2 * std::size_t(i)]);
    }
    return left;
}

double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

// A sound system on the built-in synthesizer, rendered by the test instead of a sound card.
class BuiltInSynthTest : public SoundTest {
protected:
    void SetUp() override
    {
        REQUIRE_SOUNDFONT();
        std::string error;
        // In from a recording device, as a switch from an external port: told the instrument.
        settings.Instrument = 73;
        sound_.OpenInstead([] { return std::unique_ptr<MidiPort>(new RecordingMidiPort()); });
        sound_.Open();
        voice.Wire = &sound_.Wire();
        ASSERT_TRUE(sound_.Switch({MidiOutputKind::BuiltInSynthesizer, {}}, voice, settings, error)) << error;
        synth_ = dynamic_cast<SynthPort*>(sound_.Port());
        ASSERT_NE(synth_, nullptr);
        ASSERT_TRUE(synth_->WaitUntilReady(std::chrono::seconds(60)));
        scratch_ = std::filesystem::temp_directory_path() / ("cge-soundfont-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(scratch_);
    }
    void TearDown() override
    {
        if (!scratch_.empty())
            std::filesystem::remove_all(scratch_);
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (scratch_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Renders, as a stream would, until the chosen SoundFont has loaded or failed.
    SoundFontStatus RenderWhileLoading()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (sound_.SoundFontLoadStatus().State == SoundFontLoad::Loading &&
               std::chrono::steady_clock::now() < deadline)
            RenderLeft(*synth_, 0.02);
        return sound_.SoundFontLoadStatus();
    }

    // A note of the current instrument, from silence.
    double NoteLevel()
    {
        AllNotesOff(voice, settings.Pitch);
        RenderLeft(*synth_, 1.5);
        SendNoteOn(voice, 60);
        const double level = Rms(RenderLeft(*synth_, 0.5));
        SendNoteOff(voice, 60);
        return level;
    }

    std::unique_ptr<AudioOutput> audio_ = SilentAudioOutput();
    SoundSystem sound_{*audio_};
    SynthPort* synth_ = nullptr;
    std::filesystem::path scratch_;
};

TEST_F(BuiltInSynthTest, ASoundFontThatDoesNotLoadLeavesTheOldOnePlaying)
{
    std::string start;
    {
        std::ifstream in(DebianDefaultSoundFont, std::ios::binary);
        start.resize(64 * 1024);
        in.read(start.data(), std::streamsize(start.size()));
    }
    const std::string loaded = synth_->SoundFont();
    struct Case {
        const char* Behaviour;
        std::string Path;
        bool Accepted;  // passes the check at once and fails in the background
    };
    const Case cases[] = {
        {"a file that is not there", (scratch_ / "missing.sf2").string(), false},
        {"a text file", Write("notes.sf2", "not a SoundFont\n"), false},
        {"a directory", scratch_.string(), false},
        {"a SoundFont cut short: its header passes, its samples are missing", Write("cut.sf2", start), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        std::string error;
        EXPECT_EQ(sound_.ChooseSoundFont(c.Path, error), c.Accepted);
        if (c.Accepted) {
            const SoundFontStatus status = RenderWhileLoading();
            EXPECT_EQ(status.State, SoundFontLoad::Failed);
            EXPECT_NE(status.Error.find(c.Path), std::string::npos) << status.Error;
        } else {
            EXPECT_NE(error.find(c.Path), std::string::npos) << error;
            EXPECT_EQ(sound_.SoundFontLoadStatus().State, SoundFontLoad::None);
        }
        EXPECT_EQ(sound_.SoundFont(), "");
        EXPECT_EQ(synth_->SoundFont(), loaded);
        EXPECT_GT(NoteLevel(), 0.01);
    }
}

TEST_F(BuiltInSynthTest, ANewSoundFontTakesOverWithTheInstrumentWhileTheOldPlaysOnMeanwhile)
{
    const std::string other = std::filesystem::canonical(DebianDefaultSoundFont).string();
    std::string error;
    // Told on the loading thread, a moment after the status says Loaded.
    std::atomic<int> told{-1};
    ASSERT_TRUE(sound_.ChooseSoundFont(other, error, [&told](const SoundFontStatus& s) { told = int(s.State); }))
        << error;
    EXPECT_EQ(sound_.SoundFontLoadStatus().State, SoundFontLoad::Loading);
    std::string again;
    EXPECT_FALSE(sound_.ChooseSoundFont(other, again));  // one load at a time
    EXPECT_FALSE(again.empty());
    SendNoteOn(voice, 60);
    EXPECT_GT(Rms(RenderLeft(*synth_, 0.2)), 0.001);  // heard meanwhile, whichever SoundFont plays it
    ASSERT_EQ(RenderWhileLoading().State, SoundFontLoad::Loaded);
    const auto tellingDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (told == -1 && std::chrono::steady_clock::now() < tellingDeadline)
        RenderLeft(*synth_, 0.02);
    EXPECT_EQ(told, int(SoundFontLoad::Loaded));
    EXPECT_EQ(sound_.SoundFont(), other);
    EXPECT_EQ(synth_->SoundFont(), other);

    // Told it has loaded, the synthesizer takes the next choice at once.
    std::atomic<bool> chosenInTheCallback{false}, toldAgain{false};
    ASSERT_TRUE(sound_.ChooseSoundFont(DebianDefaultSoundFont, error, [&](const SoundFontStatus&) {
        std::string inner;
        chosenInTheCallback = sound_.ChooseSoundFont(other, inner);
        toldAgain = true;
    })) << error;
    // The status says Loaded a moment before the telling: wait for the telling itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!toldAgain && std::chrono::steady_clock::now() < deadline)
        RenderLeft(*synth_, 0.02);
    EXPECT_TRUE(chosenInTheCallback);
    ASSERT_EQ(RenderWhileLoading().State, SoundFontLoad::Loaded);
    EXPECT_EQ(synth_->SoundFont(), other);

    // The new synthesizer plays program 73 as one that was told so itself, not its program 0.
    AllNotesOff(voice, settings.Pitch);
    RenderLeft(*synth_, 1.5);
    SendNoteOn(voice, 64);
    const std::vector<float> heard = RenderLeft(*synth_, 0.3);
    const auto reference = [&](std::int32_t program) {
        SynthPort fresh({.Output = nullptr, .LoadInBackground = false, .SoundFont = other});
        fresh.Send(ProgramChange(program)[0]);
        fresh.Send(NoteOn(64)[0]);
        return RenderLeft(fresh, 0.3);
    };
    // The chorus of a synthesizer started at another moment is at another phase: close, not
    // equal to the sample.
    const auto difference = [&](const std::vector<float>& other) {
        std::vector<float> apart(heard.size());
        for (std::size_t i = 0; i < heard.size(); ++i)
            apart[i] = heard[i] - other[i];
        return Rms(apart) / Rms(heard);
    };
    EXPECT_LT(difference(reference(73)), 0.1);
    EXPECT_GT(difference(reference(0)), 0.5);
}

TEST_F(BuiltInSynthTest, TheVolumeStepsScaleTheSynthesizerAndTheDefaultIsTheUsualLevel)
{
    EXPECT_EQ(SynthVolumeFactor(DefaultSynthVolumeStep), 1.0);
    // Measured on the instrument of start-up, whose loudest step stays clear of the limiter.
    settings.Instrument = 32;
    SendProgramChange(voice, settings);
    EXPECT_EQ(sound_.SynthVolumeStep(), DefaultSynthVolumeStep);
    const double normal = NoteLevel();
    struct Case {
        std::int32_t Step;
        double Ratio;
    };
    for (const Case c : {Case{0, 0.251}, Case{1, 0.501}, Case{2, 0.708}, Case{4, 1.413}, Case{5, 1.995}, Case{6, 3.981},
                         Case{3, 1.0}}) {
        ASSERT_TRUE(sound_.SetSynthVolume(c.Step));
        EXPECT_EQ(sound_.SynthVolumeStep(), c.Step);
        EXPECT_NEAR(NoteLevel() / normal, c.Ratio, 0.02) << SynthVolumeSteps[std::size_t(c.Step)].Caption;
    }
    ASSERT_TRUE(sound_.SetSynthVolume(1));
    // ... and a built-in synthesizer opened later plays at that step.
    std::string error;
    ASSERT_TRUE(sound_.Switch({MidiOutputKind::Silent, {}}, voice, settings, error)) << error;
    ASSERT_TRUE(sound_.Switch({MidiOutputKind::BuiltInSynthesizer, {}}, voice, settings, error)) << error;
    synth_ = dynamic_cast<SynthPort*>(sound_.Port());
    ASSERT_NE(synth_, nullptr);
    ASSERT_TRUE(synth_->WaitUntilReady(std::chrono::seconds(60)));
    EXPECT_NEAR(NoteLevel() / normal, 0.501, 0.02);
    for (const std::int32_t outside : {-1, std::int32_t(SynthVolumeSteps.size())}) {
        EXPECT_FALSE(sound_.SetSynthVolume(outside));
        EXPECT_EQ(sound_.SynthVolumeStep(), 1);
    }
}

}  // namespace
}  // namespace sound_test
