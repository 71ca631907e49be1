// The playback recorded for the command-line renderer, as a MIDI file and as a WAV file.

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "midi_file.h"
#include "scan_recorder.h"
#include "sound_test_support.h"
#include "synth_port.h"
#include "wav_render.h"

namespace sound_test {
namespace {

namespace fs = std::filesystem;

std::vector<TimedMidiMessage> At(std::int64_t timeMs, const Messages& messages)
{
    std::vector<TimedMidiMessage> timed;
    for (const std::uint32_t message : messages)
        timed.push_back({timeMs, message});
    return timed;
}

// A fresh directory per test, removed afterwards.
class FilesTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        dir_ = fs::temp_directory_path() /
               ("cge-sound-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        SoundTest::TearDown();
    }
    std::vector<std::string> FilesInDir() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Row 200: notes 50, 50, 60 at columns 10, 20, 30 (MaxHits 1000).
    static void PlaceRow()
    {
        ChaosModel.MaxHits = 1000;
        ChaosModel.Cell(10, 200) = 10;
        ChaosModel.Cell(20, 200) = 10;
        ChaosModel.Cell(30, 200) = 42;
    }

    fs::path dir_;
};

using ScanRecordingTest = FilesTest;

TEST_F(ScanRecordingTest, RecordsTheStartUpProgramChangeAndThePlaybackOnAClockOfDelaysPerColumn)
{
    PlaceRow();
    struct Case {
        const char* Behaviour;
        std::int32_t DelayMs, Instrument;
        bool Sustain;
        std::vector<TimedMidiMessage> Expected;
    };
    // The note of column x is decided after x + 1 waits.
    const std::vector<Case> cases = {
        {"without sustain", 10, 5, false,
         At(0, ProgramChange(5)) + At(110, NoteOn(50)) + At(210, NoteOff(50)) + At(310, NoteOn(60)) +
             At(5000, NoteOff(60) + Quiet())},
        {"with sustain, slower", 130, 127, true,
         At(0, ProgramChange(127)) + At(1430, NoteOn(50)) + At(4030, NoteOn(60)) + At(65000, NoteOff(60) + Quiet())},
        {"a negative delay counts as none", -20, 0, false,
         At(0, ProgramChange(0) + NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) + Quiet())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        EXPECT_EQ(RecordScanRow(ChaosModel, 200, c.DelayMs, c.Instrument, c.Sustain), c.Expected);
    }
    EXPECT_EQ(RecordScanRow(ChaosModel, -1, 10, 32, false), At(0, ProgramChange(32)) + At(5000, NoteOff(0) + Quiet()));
    EXPECT_EQ(ChaosModel.ColorScheme, "Log Blue to Red");
}

TEST_F(ScanRecordingTest, LeavesTheSoundStateAsItFoundIt)
{
    PlaceRow();
    OpenQuietly();
    SoundState.Instrument = 90;
    SoundState.ScanDelay = 333;
    SoundState.Sustain = true;
    SoundState.Probe = true;
    SoundState.CurrentNote = 44;
    SoundState.LastNote = 41;
    SoundState.ScanRow = 17;
    SoundState.ShortMessage = {0x90, 0x2C, 0x64, 0x00};
    const TSoundState before = SoundState;

    const auto recorded = RecordScanRow(ChaosModel, 200, 10, 5, false);
    EXPECT_EQ(recorded.size(), 105u);
    // The recording started from the note memory at load, not from 44 and 41.
    EXPECT_EQ(recorded[1], (TimedMidiMessage{110, NoteOn(50)[0]}));

    EXPECT_EQ(SoundState.MidiOut, before.MidiOut);
    EXPECT_EQ(SoundState.Instrument, 90);
    EXPECT_EQ(SoundState.ScanDelay, 333);
    EXPECT_TRUE(SoundState.Sustain);
    EXPECT_TRUE(SoundState.Probe);
    EXPECT_EQ(SoundState.CurrentNote, 44);
    EXPECT_EQ(SoundState.LastNote, 41);
    EXPECT_EQ(SoundState.ScanRow, 17);
    EXPECT_EQ(SoundState.ShortMessage, before.ShortMessage);
    EXPECT_TRUE(Sent().empty()) << "the window's device heard the recording";
    // Device 0 still opens what it opened before.
    RestoreSoundStateAtLoad();
    OpenMidiOutput();
    EXPECT_EQ(Sent(), ProgramChange(32));
}

// Reads a MIDI file back with FluidSynth's own player and collects what it plays, with the time
// in ticks from the first event. At 64 kHz FluidSynth's 64-frame blocks are exactly 1 ms long,
// so the player's clock lands on every millisecond.
struct PlayedBack {
    fluid_player_t* Player = nullptr;
    std::vector<TimedMidiMessage> Messages;
};

int CollectEvent(void* data, fluid_midi_event_t* event)
{
    auto* played = static_cast<PlayedBack*>(data);
    const int type = fluid_midi_event_get_type(event);
    if (type < 0x80 || type >= 0xF0)
        return FLUID_OK;  // the tempo and the end of the track
    std::uint32_t packed = std::uint32_t(type | fluid_midi_event_get_channel(event));
    if (type == 0xC0)
        packed |= std::uint32_t(fluid_midi_event_get_program(event)) << 8;
    else
        packed |= std::uint32_t(fluid_midi_event_get_key(event)) << 8 |
                  std::uint32_t(fluid_midi_event_get_velocity(event)) << 16;
    played->Messages.push_back({fluid_player_get_current_tick(played->Player), packed});
    return FLUID_OK;
}

std::vector<TimedMidiMessage> PlayBack(const std::string& file)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 64000.0);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_synth_t* synth = new_fluid_synth(settings);
    PlayedBack played;
    played.Player = new_fluid_player(synth);
    fluid_player_set_playback_callback(played.Player, CollectEvent, &played);
    fluid_player_add_mem(played.Player, file.data(), file.size());
    fluid_player_play(played.Player);
    std::vector<float> buffer(2 * 64);
    for (int block = 0; block < 10'000'000 && fluid_player_get_status(played.Player) == FLUID_PLAYER_PLAYING; ++block)
        fluid_synth_write_float(synth, 64, buffer.data(), 0, 2, buffer.data(), 1, 2);
    fluid_player_stop(played.Player);
    fluid_player_join(played.Player);
    delete_fluid_player(played.Player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    if (!played.Messages.empty()) {
        const std::int64_t start = played.Messages.front().TimeMs;
        for (TimedMidiMessage& message : played.Messages)
            message.TimeMs -= start;
    }
    return played.Messages;
}

using MidiFileTest = FilesTest;

std::string Encoded(const std::vector<TimedMidiMessage>& messages)
{
    std::string file, error;
    EXPECT_TRUE(EncodeStandardMidiFile(messages, file, error)) << error;
    EXPECT_EQ(error, "");
    return file;
}

TEST_F(MidiFileTest, FluidSynthPlaysBackTheRecordedMessagesAtTheirTimes)
{
    PlaceRow();
    for (const bool sustain : {false, true}) {
        SCOPED_TRACE(sustain ? "with sustain" : "without sustain");
        const auto recorded = RecordScanRow(ChaosModel, 200, 10, 73, sustain);
        // A program change has one data byte in a file; the 100 it carries in byte 2 is not sent.
        std::vector<TimedMidiMessage> expected = recorded;
        expected.front().Packed &= 0xFFFF;
        EXPECT_EQ(PlayBack(Encoded(recorded)), expected);
    }
}

TEST_F(MidiFileTest, IsOneFormat0TrackOfMillisecondTicks)
{
    const std::string bytes = Encoded(At(0, ProgramChange(32)) + At(200, NoteOn(60)) + At(200, NoteOff(60)));
    const std::vector<unsigned char> expected = {
        'M',  'T',  'h',  'd',  0,    0,    0,    6,  0, 0, 0, 1, 0x03, 0xE8,  // format 0, 1 track, 1000 per quarter
        'M',  'T',  'r',  'k',  0,    0,    0,    23,                          //
        0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,                              // a quarter is 1,000,000 us
        0x00, 0xC0, 0x20,                                                      // program change: 2 bytes
        0x81, 0x48, 0x90, 0x3C, 0x64,                                          // 200 ms later
        0x00, 0x80, 0x3C, 0x64,                                                //
        0x00, 0xFF, 0x2F, 0x00,                                                // end of track
    };
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);
}

TEST_F(MidiFileTest, MessagesThatNoFileCanHoldAreNamed)
{
    struct Case {
        const char* Behaviour;
        std::vector<TimedMidiMessage> Messages;
        std::string ErrorMentions;
    };
    const std::vector<Case> cases = {
        {"times going backwards", At(10, NoteOn(60)) + At(5, NoteOff(60)), "message 2 of 2 is at 5 ms, after 10 ms"},
        {"a data byte above 127", At(0, {0x00648090u}), "not a MIDI channel message"},
        {"a system message", At(0, {0x000000F8u}), "0x000000F8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        std::string file, error;
        EXPECT_FALSE(EncodeStandardMidiFile(c.Messages, file, error));
        EXPECT_NE(error.find(c.ErrorMentions), std::string::npos) << error;
    }
}

struct WavFacts {
    bool Riff = false;
    int Channels = 0, Rate = 0, Bits = 0;
    double Peak = 0.0;
    std::size_t Frames = 0;
};

WavFacts ReadWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), {}};
    const auto u16 = [&](std::size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    const auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at) | u16(at + 2) << 16); };
    WavFacts facts;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return facts;
    facts.Riff = true;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = u32(at + 4);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            facts.Channels = int(u16(at + 10));
            facts.Rate = int(u32(at + 12));
            facts.Bits = int(u16(at + 22));
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && facts.Bits == 16 && facts.Channels > 0) {
            const std::size_t end = std::min<std::size_t>(b.size(), at + 8 + size);
            for (std::size_t s = at + 8; s + 1 < end; s += 2)
                facts.Peak = std::max(facts.Peak, std::abs(double(std::int16_t(u16(s)))) / 32768.0);
            facts.Frames = (end - at - 8) / 2 / std::size_t(facts.Channels);
        }
        at += 8 + size + (size & 1);
    }
    return facts;
}

using WavFileTest = FilesTest;

const char* const NoSoundFont = "no General MIDI SoundFont: scripts/install-deps installs one";

TEST_F(WavFileTest, RendersTheRowAs44100HzStereoThatIsNotSilent)
{
    const std::string soundFont = FindDefaultSoundFont();
    ASSERT_NE(soundFont, "") << NoSoundFont;
    PlaceRow();
    const std::string wav = (dir_ / "row.wav").string();
    std::string error;
    ASSERT_TRUE(RenderMidiToWav(Encoded(RecordScanRow(ChaosModel, 200, 10, 32, false)), soundFont, wav, error))
        << error;

    const WavFacts facts = ReadWav(wav);
    EXPECT_TRUE(facts.Riff);
    EXPECT_EQ(facts.Channels, 2);
    EXPECT_EQ(facts.Rate, 44100);
    EXPECT_EQ(facts.Bits, 16);
    EXPECT_GT(facts.Peak, 0.01);
    // The row lasts 5 s; FluidSynth's player adds a little for the last notes to die away.
    EXPECT_GE(double(facts.Frames) / 44100.0, 5.0);
    EXPECT_LE(double(facts.Frames) / 44100.0, 8.0);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"row.wav"}));
}

TEST_F(WavFileTest, ANoteNeverSwitchedOffStillEndsTheRendering)
{
    const std::string soundFont = FindDefaultSoundFont();
    ASSERT_NE(soundFont, "") << NoSoundFont;
    const std::string wav = (dir_ / "held.wav").string();
    std::string error;
    ASSERT_TRUE(RenderMidiToWav(Encoded(At(0, ProgramChange(73)) + At(10, NoteOn(60))), soundFont, wav, error))
        << error;
    const WavFacts facts = ReadWav(wav);
    EXPECT_GT(facts.Peak, 0.01);
    EXPECT_LE(double(facts.Frames) / 44100.0, 2.5);
}

TEST_F(WavFileTest, WhatCannotBeRenderedIsNamedAndNoFileIsMade)
{
    const std::string soundFont = FindDefaultSoundFont();
    ASSERT_NE(soundFont, "") << NoSoundFont;
    const std::string notASoundFont = (dir_ / "notes.txt").string();
    std::ofstream(notASoundFont) << "not a SoundFont\n";
    const std::string midi = Encoded(At(0, ProgramChange(32)) + At(10, NoteOn(60)));
    struct Case {
        const char* Behaviour;
        std::string Midi, SoundFont, ErrorMentions;
    };
    const std::vector<Case> cases = {
        {"bytes that are no MIDI file", "not a MIDI file", soundFont, "not a Standard MIDI File"},
        {"a SoundFont that is none", midi, notASoundFont, "notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        std::string error;
        EXPECT_FALSE(RenderMidiToWav(c.Midi, c.SoundFont, (dir_ / "x.wav").string(), error));
        EXPECT_NE(error.find(c.ErrorMentions), std::string::npos) << error;
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"notes.txt"});
    }
}

TEST_F(WavFileTest, OnlyAReadableSoundFontIsAccepted)
{
    const std::string soundFont = FindDefaultSoundFont();
    ASSERT_NE(soundFont, "") << NoSoundFont;
    const std::string text = (dir_ / "notes.txt").string();
    std::ofstream(text) << "not a SoundFont\n";
    struct Case {
        const char* Behaviour;
        std::string Path, ProblemMentions;
    };
    const std::vector<Case> cases = {
        {"none found", "", "no General MIDI SoundFont found"},
        {"a missing file", (dir_ / "missing.sf2").string(), "missing.sf2': No such file or directory"},
        {"a folder", dir_.string(), "Is a directory"},
        {"a file of something else", text, "notes.txt' is not a SoundFont"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        const std::string problem = SoundFontProblem(c.Path);
        EXPECT_NE(problem.find(c.ProblemMentions), std::string::npos) << problem;
    }
    EXPECT_EQ(SoundFontProblem(soundFont), "");
}

}  // namespace
}  // namespace sound_test
