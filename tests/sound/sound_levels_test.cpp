// How loud the user hears the program: rows of notes rendered offline through the built-in
// synthesizer, as the playback sends them, and the end tone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_output.h"
#include "chaos_model.h"
#include "hit_notes.h"
#include "midi_file.h"
#include "scan_recorder.h"
#include "sound_font.h"
#include "sound_test_support.h"
#include "synth_engine.h"
#include "synth_port.h"
#include "tone.h"
#include "wav_reading.h"
#include "wav_render.h"

namespace sound_test {
namespace {

// The gain is chosen for the SoundFont that the program's dependencies install.
constexpr const char* SoundFont = test_support::DebianDefaultSoundFont;
constexpr std::int32_t StartUpInstrument = 32;  // acoustic bass
constexpr std::int32_t StringEnsemble = 48;     // the loudest held notes of that SoundFont

struct Level {
    double PeakDb, RmsDb;
};

double Db(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

Level Measure(const std::vector<float>& samples)
{
    double peak = 0.0, sum = 0.0;
    for (const float s : samples) {
        peak = std::max(peak, double(std::abs(s)));
        sum += double(s) * s;
    }
    return {Db(peak), Db(std::sqrt(sum / double(std::max<std::size_t>(samples.size(), 1))))};
}

// The smallest count that row playback turns into `note`, with MaxHits 1e8 (where every note
// from LowestNote to HighestNote has counts of its own).
std::int32_t HitsFor(std::int32_t note)
{
    std::int32_t low = 1, high = 100'000'000;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (NoteForHits(middle, 1e8) >= note)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

class LevelsTest : public SoundTest {
protected:
    // Row 100 holds `notes`, one a column, over and over; played as the window plays it.
    std::vector<TimedMidiMessage> PlayRow(const std::vector<std::int32_t>& notes, std::int32_t delayMs,
                                          std::int32_t instrument, bool sustain)
    {
        model().MaxHits = 1e8;
        for (std::int32_t x = 0; x < PictureSize; ++x)
            model().Cell(x, 100) = HitsFor(notes[std::size_t(x) % notes.size()]);
        SoundSettings row;
        row.ScanDelay = delayMs;
        row.Instrument = instrument;
        row.Sustain = sustain;
        return RecordScanRow(model(), 100, row);
    }

    // The first `seconds` of the messages through the synthesizer, both channels interleaved.
    static std::vector<float> Render(const std::vector<TimedMidiMessage>& messages, double seconds,
                                     const std::string& soundFont = SoundFont)
    {
        SynthPort port({.Output = nullptr, .LoadInBackground = false, .SoundFont = soundFont});
        EXPECT_TRUE(port.HasSoundFont());
        const std::int32_t block = port.SampleRate() / 100;  // 10 ms: the delays are whole multiples
        std::vector<float> sound, buffer(2 * std::size_t(block));
        std::size_t next = 0;
        for (std::int64_t ms = 0; ms < std::int64_t(seconds * 1000); ms += 10) {
            for (; next < messages.size() && messages[next].TimeMs <= ms; ++next)
                port.Send(messages[next].Packed);
            port.Render(buffer.data(), block);
            sound.insert(sound.end(), buffer.begin(), buffer.end());
        }
        return sound;
    }

    // Every note a different one from the one before: a dense row without Sustain, legato.
    static std::vector<std::int32_t> Scattered()
    {
        std::vector<std::int32_t> notes;
        for (std::int32_t i = 0; i < 48; ++i)
            notes.push_back(LowestNote + i * 29 % 48);
        return notes;
    }
    // All 48 notes in turn: with Sustain, all of them held.
    static std::vector<std::int32_t> Ascending()
    {
        std::vector<std::int32_t> notes;
        for (std::int32_t note = LowestNote; note <= HighestNote; ++note)
            notes.push_back(note);
        return notes;
    }
};

TEST_F(LevelsTest, ADenseRowOfSingleNotesPeaksAbout22DecibelsUnderFullScaleAndTheEndToneIsLevelWithIt)
{
    REQUIRE_SOUNDFONT();
    // 100 columns at the delay of start-up, 130 ms: room above for notes held together.
    const Level row = Measure(Render(PlayRow(Scattered(), 130, StartUpInstrument, false), 13.0));
    EXPECT_NEAR(row.PeakDb, -22.0, 2.0);
    EXPECT_NEAR(row.RmsDb, -35.0, 3.0);

    const Level tone = Measure(ToneSamples(1000, 50, OutputSampleRate));
    EXPECT_NEAR(tone.RmsDb, row.RmsDb, 2.0);
    EXPECT_LT(tone.PeakDb, row.PeakDb);
}

TEST_F(LevelsTest, TheLoudestRowsAndSustainsWorstCaseStayUnderFullScaleWithRoomForTheTone)
{
    REQUIRE_SOUNDFONT();
    struct Case {
        const char* What;
        std::vector<std::int32_t> Notes;
        std::int32_t DelayMs, Instrument;
        bool Sustain;
        double Seconds;
    };
    const Case cases[] = {
        {"48 notes held with Sustain, start-up instrument", Ascending(), 10, StartUpInstrument, true, 3.0},
        {"48 notes held with Sustain, string ensemble", Ascending(), 10, StringEnsemble, true, 3.0},
        {"a dense row of string ensemble", Scattered(), 130, StringEnsemble, false, 6.0},
        {"a dense row at the shortest delay", Scattered(), 10, 0, false, 3.0},
    };
    const double ceilingDb = Db(1.0 - ToneAmplitude);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const Level level = Measure(Render(PlayRow(c.Notes, c.DelayMs, c.Instrument, c.Sustain), c.Seconds));
        // The tone on top of the loudest moment still does not reach full scale.
        EXPECT_LE(level.PeakDb, ceilingDb + 0.01);
    }
}

TEST_F(LevelsTest, HeldStringsKeepTheirSwellUnderTheLimiterWhichNeverPumpsNorClips)
{
    REQUIRE_SOUNDFONT();
    // The densest row there is, held: every note of the range in turn at the delay of start-up,
    // each one kept by Sustain, string ensemble; after 6 s all 48 sound at once.
    const std::vector<TimedMidiMessage> messages = PlayRow(Scattered(), 130, StringEnsemble, true);
    SynthEngine synth(OutputSampleRate, SynthEngine::Use::Offline);
    ASSERT_TRUE(synth.LoadSoundFont(test_support::DebianDefaultSoundFont));
    const std::int32_t block = OutputSampleRate / 100;  // 10 ms: the delays are whole multiples
    std::vector<float> sound(2 * std::size_t(block));
    std::vector<float> gains(static_cast<std::size_t>(block));
    std::vector<double> reductionDb;  // per frame
    float peak = 0.0f;
    std::size_t next = 0;
    for (std::int64_t ms = 0; ms < 20'000; ms += 10) {
        for (; next < messages.size() && messages[next].TimeMs <= ms; ++next)
            synth.Apply(messages[next].Packed);
        synth.Render(sound.data(), block, gains.data());
        for (const float sample : sound)
            peak = std::max(peak, std::abs(sample));
        for (const float gain : gains)
            reductionDb.push_back(-Db(gain));
    }
    // Never clipped, with room for the end tone on top.
    EXPECT_LE(peak, SynthCeiling);
    // Most of the time the limiter leaves the chord nearly as the synthesizer made it.
    std::vector<double> sorted = reductionDb;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    EXPECT_LE(sorted[sorted.size() / 2], 6.0);
    // Every change of the gain is spread over 50 ms or more: within 10 ms it moves by a fifth of
    // 7.5 dB at most (the largest reduction here is about 7).
    double fastest = 0.0;
    for (std::size_t i = std::size_t(block); i < reductionDb.size(); ++i)
        fastest = std::max(fastest, std::abs(reductionDb[i] - reductionDb[i - std::size_t(block)]));
    EXPECT_LE(fastest, 1.5) << "dB within 10 ms";
}

TEST_F(LevelsTest, ARowExportedToAWavFileSoundsAsLoudAsTheRowPlayedLive)
{
    REQUIRE_SOUNDFONT();
    const std::string soundFont = test_support::DebianDefaultSoundFont;
    const std::string wav =
        (std::filesystem::temp_directory_path() / ("cge-levels-" + std::to_string(getpid()) + ".wav")).string();
    struct Case {
        const char* What;
        std::vector<std::int32_t> Notes;
        std::int32_t DelayMs, Instrument;
        bool Sustain;
    };
    const Case cases[] = {
        {"a dense row of the start-up instrument", Scattered(), 130, StartUpInstrument, false},
        {"48 notes held with Sustain, string ensemble: the limiter at work", Ascending(), 10, StringEnsemble, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<TimedMidiMessage> messages = PlayRow(c.Notes, c.DelayMs, c.Instrument, c.Sustain);
        std::string midi, error;
        ASSERT_TRUE(EncodeStandardMidiFile(messages, midi, error)) << error;
        ASSERT_TRUE(RenderMidiToWav(midi, soundFont, wav, error)) << error;
        const WavContents exported = ReadWav(wav);
        ASSERT_EQ(exported.Problem, "");

        const Level live = Measure(Render(messages, exported.Seconds(), soundFont));
        const Level file = Measure(exported.Samples);
        EXPECT_NEAR(file.PeakDb, live.PeakDb, 0.5);
        EXPECT_NEAR(file.RmsDb, live.RmsDb, 0.5);
    }
    std::filesystem::remove(wav);
}

}  // namespace
}  // namespace sound_test
