// The Sound menu's choices beneath the window: where the notes go, the built-in synthesizer's
// SoundFont and its volume.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "output_choice.h"
#include "sound_font.h"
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

class OutputChoiceTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        SetMidiDevice(0, [this] { return std::unique_ptr<MidiPort>(new LoggingPort("A", log_)); });
        SoundState.Instrument = 73;
        OpenMidiOutput();
    }

    PortLog log_;
};

TEST_F(OutputChoiceTest, SwitchingSilencesTheOldOutputAndCarriesTheInstrumentOver)
{
    SendNoteOn(60);
    ChangeMidiOutput(SoundState, std::make_unique<LoggingPort>("B", log_));
    SendNoteOn(61);
    ChangeMidiOutput(SoundState, nullptr);  // silence
    SendNoteOn(62);
    SoundState.Instrument = 5;
    ChangeMidiOutput(SoundState, std::make_unique<LoggingPort>("C", log_));
    SendNoteOn(63);

    EXPECT_EQ(log_, On("A", ProgramChange(73) + NoteOn(60) + Quiet()) + Closed("A") + On("B", ProgramChange(73)) +
                        On("B", NoteOn(61) + Quiet()) + Closed("B") + On("C", ProgramChange(5) + NoteOn(63)));
}

TEST_F(OutputChoiceTest, AnOutputThatCannotBeOpenedChangesNothing)
{
    log_.clear();
    std::string error;
    const MidiOutputChoice gone{MidiOutputKind::ExternalPort, "no port is called this \x01"};
    EXPECT_FALSE(SwitchMidiOutput(SoundState, gone, error));
    EXPECT_NE(error.find("no port is called this"), std::string::npos) << error;
    SendNoteOn(60);
    EXPECT_EQ(log_, On("A", NoteOn(60)));
    // Device 0 still opens what it opened before.
    delete MidiDeviceFactory(0)().release();
    EXPECT_EQ(log_.back(), Closed("A")[0]);
}

TEST_F(OutputChoiceTest, NoneSilencesAndTheListOffersTheSynthesizerThePortsAndNone)
{
    log_.clear();
    std::string error;
    EXPECT_TRUE(SwitchMidiOutput(SoundState, {MidiOutputKind::Silent, {}}, error)) << error;
    EXPECT_EQ(SoundState.MidiOut, nullptr);
    SendNoteOn(60);
    EXPECT_EQ(log_, On("A", Quiet()) + Closed("A"));
    EXPECT_EQ(MidiDeviceFactory(0)(), nullptr);

    const std::vector<MidiOutputChoice> outputs = AvailableMidiOutputs();
    ASSERT_GE(outputs.size(), 2u);
    EXPECT_EQ(MidiOutputCaption(outputs.front()), "Built-in synthesizer");
    EXPECT_EQ(MidiOutputCaption(outputs.back()), "None (silent)");
    for (std::size_t i = 1; i + 1 < outputs.size(); ++i)
        EXPECT_EQ(outputs[i].Kind, MidiOutputKind::ExternalPort);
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

// Device 0 as the built-in synthesizer, rendered by the test instead of a sound card.
class BuiltInSynthTest : public SoundTest {
protected:
    void SetUp() override
    {
        REQUIRE_SOUNDFONT();
        SoundTest::SetUp();
        SetMidiDevice(0, [] {
            SynthPort::Options options = BuiltInSynthOptions();
            options.PlayThroughAudioOutput = false;
            options.LoadInBackground = false;
            return std::unique_ptr<MidiPort>(new SynthPort(options));
        });
        OpenMidiOutput();
        synth_ = dynamic_cast<SynthPort*>(SoundState.MidiOut);
        ASSERT_NE(synth_, nullptr);
        scratch_ = std::filesystem::temp_directory_path() / ("cge-soundfont-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(scratch_);
    }
    void TearDown() override
    {
        SoundTest::TearDown();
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
        while (SoundFontLoadStatus().State == SoundFontLoad::Loading && std::chrono::steady_clock::now() < deadline)
            RenderLeft(*synth_, 0.02);
        return SoundFontLoadStatus();
    }

    // A note of the current instrument, from silence.
    double NoteLevel()
    {
        AllNotesOff();
        RenderLeft(*synth_, 1.5);
        SendNoteOn(60);
        const double level = Rms(RenderLeft(*synth_, 0.5));
        SendNoteOff(60);
        return level;
    }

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
        EXPECT_EQ(ChooseSoundFont(c.Path, error), c.Accepted);
        if (c.Accepted) {
            const SoundFontStatus status = RenderWhileLoading();
            EXPECT_EQ(status.State, SoundFontLoad::Failed);
            EXPECT_NE(status.Error.find(c.Path), std::string::npos) << status.Error;
        } else {
            EXPECT_NE(error.find(c.Path), std::string::npos) << error;
            EXPECT_EQ(SoundFontLoadStatus().State, SoundFontLoad::None);
        }
        EXPECT_EQ(ChosenSoundFont(), "");
        EXPECT_EQ(synth_->SoundFont(), loaded);
        EXPECT_GT(NoteLevel(), 0.01);
    }
}

TEST_F(BuiltInSynthTest, ANewSoundFontTakesOverWithTheInstrumentWhileTheOldPlaysOnMeanwhile)
{
    const std::string other = std::filesystem::canonical(DebianDefaultSoundFont).string();
    SoundState.Instrument = 73;
    SendProgramChange();
    std::string error;
    // Told on the loading thread, a moment after the status says Loaded.
    std::atomic<int> told{-1};
    ASSERT_TRUE(ChooseSoundFont(other, error, [&told](const SoundFontStatus& s) { told = int(s.State); })) << error;
    EXPECT_EQ(SoundFontLoadStatus().State, SoundFontLoad::Loading);
    std::string again;
    EXPECT_FALSE(ChooseSoundFont(other, again));  // one load at a time
    EXPECT_FALSE(again.empty());
    SendNoteOn(60);
    EXPECT_GT(Rms(RenderLeft(*synth_, 0.2)), 0.001);  // heard meanwhile, whichever SoundFont plays it
    ASSERT_EQ(RenderWhileLoading().State, SoundFontLoad::Loaded);
    const auto tellingDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (told == -1 && std::chrono::steady_clock::now() < tellingDeadline)
        RenderLeft(*synth_, 0.02);
    EXPECT_EQ(told, int(SoundFontLoad::Loaded));
    EXPECT_EQ(ChosenSoundFont(), other);
    EXPECT_EQ(synth_->SoundFont(), other);
    EXPECT_EQ(BuiltInSynthOptions().SoundFont, other);
    // Told it has loaded, the synthesizer takes the next choice at once.
    std::atomic<bool> chosenInTheCallback{false}, toldAgain{false};
    ASSERT_TRUE(ChooseSoundFont(DebianDefaultSoundFont, error, [&](const SoundFontStatus&) {
        std::string inner;
        chosenInTheCallback = ChooseSoundFont(other, inner);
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
    AllNotesOff();
    RenderLeft(*synth_, 1.5);
    SendNoteOn(64);
    const std::vector<float> heard = RenderLeft(*synth_, 0.3);
    const auto reference = [&](std::int32_t program) {
        SynthPort fresh({.PlayThroughAudioOutput = false, .LoadInBackground = false, .SoundFont = other});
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
    EXPECT_EQ(BuiltInSynthOptions().GainFactor, 1.0);
    const double normal = NoteLevel();
    struct Case {
        std::int32_t Step;
        double Ratio;
    };
    for (const Case c : {Case{0, 0.251}, Case{1, 0.501}, Case{2, 0.708}, Case{4, 1.413}, Case{5, 1.995}, Case{6, 3.981},
                         Case{3, 1.0}}) {
        ASSERT_TRUE(SetSynthVolume(c.Step));
        EXPECT_EQ(CurrentSynthVolumeStep(), c.Step);
        EXPECT_NEAR(NoteLevel() / normal, c.Ratio, 0.02) << SynthVolumeSteps[std::size_t(c.Step)].Caption;
    }
    ASSERT_TRUE(SetSynthVolume(1));
    EXPECT_DOUBLE_EQ(BuiltInSynthOptions().GainFactor, SynthVolumeFactor(1));
    for (const std::int32_t outside : {-1, std::int32_t(SynthVolumeSteps.size())}) {
        EXPECT_FALSE(SetSynthVolume(outside));
        EXPECT_EQ(CurrentSynthVolumeStep(), 1);
    }
}

}  // namespace
}  // namespace sound_test
