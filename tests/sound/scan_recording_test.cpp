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
#include "sound_font.h"
#include "sound_test_support.h"
#include "synth_port.h"
#include "wav_reading.h"
#include "wav_render.h"
#include "wav_writer.h"

namespace sound_test {
namespace {

namespace fs = std::filesystem;

// Stamps every message with the same time, keeping their order, so that several messages leaving
// together can be written as one term; an empty list gives an empty vector.
std::vector<TimedMidiMessage> At(std::int64_t timeMs, const Messages& messages)
{
    std::vector<TimedMidiMessage> timed;
    for (const std::uint32_t message : messages)
        timed.push_back({timeMs, message});
    return timed;
}

// Only the delay, instrument and sustain are set; every other field, such as Repeats, keeps the
// default of SoundSettings, so a test that needs one of them sets it on the result.
SoundSettings Settings(std::int32_t delayMs, std::int32_t instrument, bool sustain)
{
    SoundSettings settings;
    settings.ScanDelay = delayMs;
    settings.Instrument = instrument;
    settings.Sustain = sustain;
    return settings;
}

// A fresh directory per test, removed afterwards.
class FilesTest : public SoundTest {
protected:
    void SetUp() override
    {
        // The directory takes the running test's own name (not its suite's), so its path is known
        // before the test runs.
        dir_ = fs::temp_directory_path() /
               ("cge-sound-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Anything left at that path by an earlier run that never reached TearDown is removed
        // first, so FilesInDir sees only what this test writes.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<std::string> FilesInDir() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no set order, so the names are sorted to let a test compare them
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Row 200: notes 50, 50, 60 at columns 10, 20, 30 (MaxHits 1000).
    void PlaceRow()
    {
        model().MaxHits = 1000;
        model().Cell(10, 200) = 10;
        model().Cell(20, 200) = 10;
        model().Cell(30, 200) = 42;
    }

    fs::path dir_;
};

using ScanRecordingTest = FilesTest;

// With a 10 ms delay, column 10 is decided after 11 waits (110 ms), column 20 after 21 (210 ms)
// and column 30 after 31 (310 ms); the row's end at 5000 ms is 500 waits. At 130 ms the same
// columns give 1430 and 4030 ms and the end 65000 ms. In the sustain case the repeated 50 sends
// nothing and 50 is never switched off.
TEST_F(ScanRecordingTest, RecordsTheStartUpProgramChangeAndThePlaybackOnAClockOfDelaysPerColumn)
{
    PlaceRow();
    struct Case {
        const char* Behaviour;
        std::int32_t DelayMs, Instrument;
        bool Sustain;
        std::vector<TimedMidiMessage> Expected;
    };
    // The program change of start-up, then the playback's own; the note of column x is decided
    // after x + 1 waits.
    const std::vector<Case> cases = {
        {"without sustain", 10, 5, false,
         At(0, ProgramChange(5) + ProgramChange(5)) + At(110, NoteOn(50)) + At(210, NoteOff(50)) + At(310, NoteOn(60)) +
             At(5000, NoteOff(60) + Quiet())},
        {"with sustain, slower", 130, 127, true,
         At(0, ProgramChange(127) + ProgramChange(127)) + At(1430, NoteOn(50)) + At(4030, NoteOn(60)) +
             At(65000, NoteOff(60) + Quiet())},
        {"a negative delay counts as none", -20, 0, false,
         At(0, ProgramChange(0) + ProgramChange(0) + NoteOn(50) + NoteOff(50) + NoteOn(60) + NoteOff(60) + Quiet())},
    };
    // SCOPED_TRACE labels any failure with the case's behaviour, since all cases share one
    // EXPECT_EQ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        EXPECT_EQ(RecordScanRow(model(), 200, Settings(c.DelayMs, c.Instrument, c.Sustain)), c.Expected);
    }
    // Row -1 holds no notes: the recording still runs the full 500 waits and ends with a note-off
    // for note 0 and Quiet().
    EXPECT_EQ(RecordScanRow(model(), -1, Settings(10, 32, false)),
              At(0, ProgramChange(32) + ProgramChange(32)) + At(5000, NoteOff(0) + Quiet()));
}

// The repeated 50 at column 20 (210 ms) is what the cases differ on: AsDesigned switches it off
// there, Hold lets it sound until 60 replaces it at 310 ms, and StrikeAgain switches it off and on
// again at 210 ms.
TEST_F(ScanRecordingTest, RecordsRepeatedNotesAsChosen)
{
    PlaceRow();
    struct Case {
        RepeatedNotes Repeats;
        std::vector<TimedMidiMessage> Expected;
    };
    const std::vector<TimedMidiMessage> start = At(0, ProgramChange(5) + ProgramChange(5)) + At(110, NoteOn(50));
    const std::vector<TimedMidiMessage> end = At(5000, NoteOff(60) + Quiet());
    const Case cases[] = {
        {RepeatedNotes::AsDesigned, start + At(210, NoteOff(50)) + At(310, NoteOn(60)) + end},
        {RepeatedNotes::Hold, start + At(310, NoteOff(50) + NoteOn(60)) + end},
        {RepeatedNotes::StrikeAgain,
         start + At(210, NoteOff(50) + NoteOn(50)) + At(310, NoteOff(50) + NoteOn(60)) + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.Repeats));
        // Settings is rebuilt for each case so a Repeats value never carries over from the case
        // before.
        SoundSettings settings = Settings(10, 5, false);
        settings.Repeats = c.Repeats;
        EXPECT_EQ(RecordScanRow(model(), 200, settings), c.Expected);
    }
}

// The voice is set to a current note, last note and scan row that, if the recorder read them,
// would change which messages the row produces.
TEST_F(ScanRecordingTest, RecordsWithANoteMemoryOfItsOwnAndLeavesTheWindowsDeviceAlone)
{
    PlaceRow();
    voice.CurrentNote = 44;
    voice.LastNote = 41;
    voice.ScanRow = 17;

    const auto recorded = RecordScanRow(model(), 200, Settings(10, 5, false));
    // 106 is the size of the first case's expected list in the first test, which has the same
    // settings.
    EXPECT_EQ(recorded.size(), 106u);
    // The recording started from the note memory at load, not from 44 and 41.
    EXPECT_EQ(recorded[2], (TimedMidiMessage{110, NoteOn(50)[0]}));
    EXPECT_TRUE(Sent().empty()) << "the window's device heard the recording";
}

// Reads a MIDI file back with FluidSynth's own player and collects what it plays, with the time
// in ticks from the first event. At 64 kHz FluidSynth's 64-frame blocks are exactly 1 ms long,
// so the player's clock lands on every millisecond.
struct PlayedBack {
    fluid_player_t* Player = nullptr;
    std::vector<TimedMidiMessage> Messages;
};

// Packs each channel message the way the recorder does: status with channel in byte 0, then the
// program alone for a program change, or key in byte 1 and velocity in byte 2 for the rest. A
// note-on of key 60 at velocity 100 on channel 0 gives 0x00643C90.
int CollectEvent(void* data, fluid_midi_event_t* event)
{
    auto* played = static_cast<PlayedBack*>(data);
    const int type = fluid_midi_event_get_type(event);
    // Types below 0x80 or from 0xF0 up are not channel messages and are left out of the
    // comparison.
    if (type < 0x80 || type >= 0xF0)
        return FLUID_OK;  // the tempo and the end of the track
    std::uint32_t packed = std::uint32_t(type | fluid_midi_event_get_channel(event));
    if (type == 0xC0)
        packed |= std::uint32_t(fluid_midi_event_get_program(event)) << 8;
    else
        packed |= std::uint32_t(fluid_midi_event_get_key(event)) << 8 |
                  std::uint32_t(fluid_midi_event_get_velocity(event)) << 16;
    // With the file's 1000 ticks per quarter and a quarter of 1,000,000 us, one tick is 1 ms, so
    // the tick serves as the time in ms.
    played->Messages.push_back({fluid_player_get_current_tick(played->Player), packed});
    return FLUID_OK;
}

// The "sample" timing source moves the player's clock by rendered audio instead of wall time, so
// the loop below plays the file as fast as it can be rendered, and the times stay exact.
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
    // One block of 64 stereo frames; both channels are written interleaved into this one buffer
    // (left at offset 0, right at offset 1, stride 2), and the sound itself is thrown away.
    std::vector<float> buffer(2 * 64);
    // Runs until the player finishes, bounded at 10 million blocks (10 million ms of file time) so
    // a player that never stops cannot hang the test.
    for (int block = 0; block < 10'000'000 && fluid_player_get_status(played.Player) == FLUID_PLAYER_PLAYING; ++block)
        fluid_synth_write_float(synth, 64, buffer.data(), 0, 2, buffer.data(), 1, 2);
    // Stopping and joining before deletion ensures the player has finished with `played` and the
    // synth before they go away.
    fluid_player_stop(played.Player);
    fluid_player_join(played.Player);
    delete_fluid_player(played.Player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    // The recording's first messages are at 0 ms, so shifting every time by the first event's tick
    // lines the played times up with the recorded ones; an empty list is returned as it is.
    if (!played.Messages.empty()) {
        const std::int64_t start = played.Messages.front().TimeMs;
        for (TimedMidiMessage& message : played.Messages)
            message.TimeMs -= start;
    }
    return played.Messages;
}

using MidiFileTest = FilesTest;

// A failed encoding fails the test but still returns whatever bytes were produced; a successful
// one must leave the error empty.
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
        const auto recorded = RecordScanRow(model(), 200, Settings(10, 73, sustain));
        // A program change has one data byte in a file; the 100 it carries in byte 2 is not sent.
        std::vector<TimedMidiMessage> expected = recorded;
        // Masking with 0xFFFF keeps the status and program bytes of each program change and clears
        // byte 2; all other messages are compared unchanged.
        for (TimedMidiMessage& message : expected)
            if ((message.Packed & 0xF0) == 0xC0)
                message.Packed &= 0xFFFF;
        EXPECT_EQ(PlayBack(Encoded(recorded)), expected);
    }
}

TEST_F(MidiFileTest, IsOneFormat0TrackOfMillisecondTicks)
{
    // The two messages at 200 ms share one time: the note-off follows with a delta of 0.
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
    // The 200 ms gap is a variable-length delta: 0x81 0x48 is 1 * 128 + 72 = 200 ticks. The
    // track's 23 bytes are 7 for the tempo, 3 for the program change, 5 and 4 for the notes and 4
    // for the end.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);
}

TEST_F(MidiFileTest, MessagesThatNoFileCanHoldAreNamed)
{
    struct Case {
        const char* Behaviour;
        std::vector<TimedMidiMessage> Messages;
        std::string ErrorMentions;
    };
    // 0x00648090 is a note-on whose key byte 0x80 is above 127; 0xF8 has a status of 0xF0 or more.
    // The backwards case numbers messages from 1.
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

using WavFileTest = FilesTest;

const char* const NoSoundFont = "no General MIDI SoundFont: scripts/install-deps installs one";

// Besides format and length, the last check shows that rendering leaves nothing in the directory
// but the WAV file itself.
TEST_F(WavFileTest, RendersTheRowAsAWellFormed44100HzStereoFileOfThePlaybackAndItsDyingAway)
{
    const std::string soundFont = FindDefaultSoundFont();
    ASSERT_NE(soundFont, "") << NoSoundFont;
    PlaceRow();
    const std::string wav = (dir_ / "row.wav").string();
    std::string error;
    ASSERT_TRUE(RenderMidiToWav(Encoded(RecordScanRow(model(), 200, Settings(10, 32, false))), soundFont, wav, error))
        << error;

    const WavContents contents = ReadWav(wav);
    EXPECT_EQ(contents.Problem, "");
    EXPECT_EQ(contents.Channels, 2);
    EXPECT_EQ(contents.Rate, 44100);
    EXPECT_EQ(contents.Bits, 16);
    EXPECT_GT(contents.Peak(), 0.01);
    // The row's last messages leave at 5 s; the acoustic bass then dies away within a second.
    EXPECT_GE(contents.Seconds(), 5.0);
    EXPECT_LE(contents.Seconds(), 6.0);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"row.wav"}));
}

// The time of the last sample at or above `level`, 0 when there is none.
double LastSoundAt(const WavContents& contents, float level)
{
    for (std::size_t i = contents.Samples.size(); i-- > 0;)
        if (std::abs(contents.Samples[i]) >= level)
            return double(i / 2 + 1) / contents.Rate;
    return 0.0;
}

TEST_F(WavFileTest, TheRenderingEndsWhenTheLastNoteHasDiedAwayHoweverLongItRings)
{
    REQUIRE_SOUNDFONT();
    // Row 300 strikes note 60 at column 495, 40 ms before its end at 5 s, where it is let go.
    model().MaxHits = 1000;
    // Column 495 is decided after 496 waits of 10 ms, at 4960 ms.
    model().Cell(495, 300) = 42;
    struct Case {
        const char* Instrument;
        std::int32_t Program;
        double ShortestTail, LongestTail;  // seconds of sound after the row's end
    };
    const Case cases[] = {
        {"tubular bells ring on for seconds after their note-off", 14, 2.5, 5.0},
        {"glockenspiel", 9, 2.5, 5.0},
        {"a woodblock dies away within half a second", 115, 0.0, 0.6},
        {"the acoustic bass of start-up", 32, 0.2, 1.0},
    };
    constexpr double rowEnd = 5.0, block = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Instrument);
        // Every case writes the same path, so each rendering replaces the file of the case before.
        const std::string wav = (dir_ / "row.wav").string();
        std::string error;
        ASSERT_TRUE(RenderMidiToWav(Encoded(RecordScanRow(model(), 300, Settings(10, c.Program, false))),
                                    test_support::DebianDefaultSoundFont, wav, error))
            << error;
        const WavContents contents = ReadWav(wav);
        ASSERT_EQ(contents.Problem, "");
        // The tail is measured from 5.0 s, where the row's last messages leave, to the last sample
        // at or above SilenceLevel.
        const double tail = LastSoundAt(contents, SilenceLevel) - rowEnd;
        EXPECT_GE(tail, c.ShortestTail);
        EXPECT_LE(tail, c.LongestTail);
        // Not cut while it still sounds, and no long silence after it: the file ends with the one
        // block of 50 ms that stayed under -80 dBFS, just after sound a little quieter than that
        // (the 16-bit samples are rounded, so -80 dBFS is told apart only to within 1 dB).
        EXPECT_LT(LastSoundAt(contents, SilenceLevel), contents.Seconds() - block + 0.001);
        // Half of SilenceLevel is about 6 dB lower; sound at that level must still occur within
        // the last two blocks, so the file is not padded with silence.
        EXPECT_GT(LastSoundAt(contents, SilenceLevel / 2), contents.Seconds() - 2 * block - 0.001);
    }
}

TEST_F(WavFileTest, ANoteNeverSwitchedOffStillEndsTheRendering)
{
    const std::string soundFont = FindDefaultSoundFont();
    ASSERT_NE(soundFont, "") << NoSoundFont;
    const std::string wav = (dir_ / "held.wav").string();
    std::string error;
    ASSERT_TRUE(RenderMidiToWav(Encoded(At(0, ProgramChange(73)) + At(10, NoteOn(60))), soundFont, wav, error))
        << error;
    const WavContents contents = ReadWav(wav);
    EXPECT_EQ(contents.Problem, "");
    EXPECT_GT(contents.Peak(), 0.01);
    // Cut in the block of 50 ms that ends 10 s after the block of the last event.
    EXPECT_GE(contents.Seconds(), LongestTailSeconds);
    EXPECT_LE(contents.Seconds(), LongestTailSeconds + 0.05);
}

TEST_F(WavFileTest, TellsItsProgressAndStopsWhenTold)
{
    const std::string soundFont = FindDefaultSoundFont();
    ASSERT_NE(soundFont, "") << NoSoundFont;
    PlaceRow();
    const std::string midi = Encoded(RecordScanRow(model(), 200, Settings(10, 32, false)));
    const std::string wav = (dir_ / "row.wav").string();
    std::string error;
    std::vector<double> told;
    ASSERT_TRUE(RenderMidiToWav(midi, soundFont, wav, error, [&](double fraction) {
        told.push_back(fraction);
        return true;
    })) << error;
    const double seconds = ReadWav(wav).Seconds();
    // Every 50 ms of sound, never going back, from the start to the end.
    ASSERT_FALSE(told.empty());
    // One report per 50 ms of sound, less one, is the fewest accepted; for a 5.5 s file that is at
    // least 109 reports.
    EXPECT_GE(double(told.size()), seconds / 0.05 - 1.0);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.front(), 0.0);
    EXPECT_LT(told.front(), 0.05);
    // The last report is exactly 1.0, so a full rendering always ends by reporting completion.
    EXPECT_DOUBLE_EQ(told.back(), 1.0);
    const auto whole = fs::file_size(wav);

    for (const double stopAt : {0.0, 0.5}) {
        SCOPED_TRACE("stopped at " + std::to_string(stopAt));
        std::int32_t callsAfterStop = 0;
        bool stopped = false;
        error.clear();
        EXPECT_FALSE(RenderMidiToWav(midi, soundFont, wav, error, [&](double fraction) {
            // The call that stops is not counted, because `stopped` is read before this call
            // updates it; any later call would mean the renderer went on after false.
            callsAfterStop += stopped ? 1 : 0;
            stopped = stopped || fraction >= stopAt;
            return !stopped;
        }));
        EXPECT_EQ(error, "the export was cancelled");
        EXPECT_TRUE(stopped);
        EXPECT_EQ(callsAfterStop, 0);
        // Stopped there and then: no more was written than the sound up to the stop.
        EXPECT_LT(double(fs::file_size(wav)), double(whole) * (stopAt + 0.1)) << whole;
    }
}

TEST_F(WavFileTest, WhatCannotBeRenderedIsNamedAndNoFileIsMade)
{
    const std::string soundFont = FindDefaultSoundFont();
    ASSERT_NE(soundFont, "") << NoSoundFont;
    const std::string notASoundFont = (dir_ / "notes.txt").string();
    std::ofstream(notASoundFont) << "not a SoundFont\n";
    const std::string midi = Encoded(At(0, ProgramChange(32)) + At(10, NoteOn(60)));
    const std::string wav = (dir_ / "x.wav").string();
    struct Case {
        const char* Behaviour;
        std::string Midi, SoundFont, Wav, ErrorMentions;
    };
    const std::vector<Case> cases = {
        {"bytes that are no MIDI file", "not a MIDI file", soundFont, wav, "not a Standard MIDI File"},
        {"a SoundFont that is none", midi, notASoundFont, wav, "notes.txt"},
        {"a folder that does not exist", midi, soundFont, (dir_ / "missing" / "x.wav").string(),
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        std::string error;
        EXPECT_FALSE(RenderMidiToWav(c.Midi, c.SoundFont, c.Wav, error));
        EXPECT_NE(error.find(c.ErrorMentions), std::string::npos) << error;
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"notes.txt"});
    }
}

TEST_F(WavFileTest, SamplesAreRoundedToTheNearest16BitStepAndClampedAtFullScale)
{
    // One 16-bit step at full scale 32767, so 0.4 of a step rounds to 0 and 0.6 to 1, and 0.25
    // (8191.75 steps) rounds to 8192.
    const float step = 1.0f / 32767.0f;
    struct Case {
        float Sample;
        std::int32_t Written;
    };
    const std::vector<Case> cases = {
        {0.0f, 0},       {0.4f * step, 0}, {0.6f * step, 1}, {-0.6f * step, -1}, {100.4f * step, 100},
        {0.25f, 8192},   {-0.25f, -8192},  {1.0f, 32767},    {-1.0f, -32767},    {1.5f, 32767},
        {-1.5f, -32768}, {1e30f, 32767},   {-1e30f, -32768},
    };
    std::vector<float> stereo;
    for (const Case& c : cases)
        stereo.insert(stereo.end(), {c.Sample, c.Sample});
    const std::string path = (dir_ / "steps.wav").string();
    WavWriter writer;
    std::string error;
    // Open, Write and Finish are called in that order; the file is read back only after Finish.
    ASSERT_TRUE(writer.Open(path, 44100, error)) << error;
    ASSERT_TRUE(writer.Write(stereo.data(), std::int32_t(cases.size()), error)) << error;
    ASSERT_TRUE(writer.Finish(error)) << error;

    const WavContents contents = ReadWav(path);
    ASSERT_EQ(contents.Problem, "");
    ASSERT_EQ(contents.Frames(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Sample);
        // The reader's float times 32768 gives back the stored integer, as the expected values
        // assume.
        const auto written = [&](std::size_t at) { return std::lround(contents.Samples[at] * 32768.0f); };
        EXPECT_EQ(written(2 * i), cases[i].Written);
        EXPECT_EQ(written(2 * i + 1), cases[i].Written);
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
        {"none found: where it looked", "", "no General MIDI SoundFont found; looked for "},
        {"none found: Debian's path", "", std::string(test_support::DebianDefaultSoundFont) + ", "},
        {"none found: what to install", "", "the timgm6mb-soundfont or fluid-soundfont-gm package"},
        {"a missing file", (dir_ / "missing.sf2").string(), "missing.sf2': No such file or directory"},
        {"a folder", dir_.string(), "Is a directory"},
        {"a file of something else", text, "notes.txt' is not a SoundFont"},
        {"a device", "/dev/zero", "'/dev/zero' is not a regular file, so not a SoundFont"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        const std::string problem = SoundFontProblem(c.Path);
        EXPECT_NE(problem.find(c.ProblemMentions), std::string::npos) << problem;
    }
    // The installed default SoundFont must yield no problem at all.
    EXPECT_EQ(SoundFontProblem(soundFont), "");
}

}  // namespace
}  // namespace sound_test
