// The built-in synthesizer and the end tone, rendered offline: no sound card is needed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio_output.h"
#include "sound_font.h"
#include "sound_system.h"
#include "sound_test_support.h"
#include "spsc_queue.h"
#include "synth_port.h"
#include "tone.h"

namespace sound_test {
namespace {

// FluidSynth keeps a faint noise floor (about 1e-8) to stay clear of denormal numbers.
constexpr double Silence = 1e-6;

// Renders as the audio callback would, in buffers of 512 frames; returns the left channel.
std::vector<float> RenderLeft(SynthPort& port, double seconds)
{
    // Frames are rounded down, then rendered in whole buffers and trimmed. For 0.2 s that is 8820
    // frames: 18 buffers make 9216, cut to 8820. The left channel lies at the even indices of the
    // interleaved stereo buffer.
    const std::int32_t total = std::int32_t(seconds * port.SampleRate());
    std::vector<float> left;
    std::vector<float> stereo(2 * 512);
    for (std::int32_t done = 0; done < total; done += 512) {
        port.Render(stereo.data(), 512);
        for (std::int32_t i = 0; i < 512; ++i)
            left.push_back(stereo[2 * i]);
    }
    left.resize(std::size_t(total));
    return left;
}

// to must be greater than from, or this divides by zero.
double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

// The fundamental by autocorrelation: the first lag whose correlation comes close to the best one
// (taking the first avoids landing on a multiple of the period).
double FundamentalHz(const std::vector<float>& samples, std::size_t from, std::size_t to, std::int32_t rate)
{
    // At 44100 Hz the lags run from 22 to 1102 samples, so fundamentals from about 2000 Hz down to
    // 40 Hz. The entries below minLag stay 0.
    const std::size_t minLag = std::size_t(rate / 2000), maxLag = std::size_t(rate / 40);
    std::vector<double> correlation(maxLag + 1, 0.0);
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        double sum = 0.0;
        for (std::size_t i = from; i + lag < to; ++i)
            sum += double(samples[i]) * samples[i + lag];
        correlation[lag] = sum;
    }
    const double best = *std::max_element(correlation.begin(), correlation.end());
    // Only lags with both neighbours inside the range can count as a local peak. Lags are whole
    // numbers, which limits the accuracy: 1000 Hz falls at lag 44, which reads as 1002.3 Hz.
    // Returns 0 when no peak qualifies.
    for (std::size_t lag = minLag + 1; lag < maxLag; ++lag) {
        if (correlation[lag] >= 0.9 * best && correlation[lag] >= correlation[lag - 1] &&
            correlation[lag] >= correlation[lag + 1])
            return double(rate) / double(lag);
    }
    return 0.0;
}

// No output device, so the tests pull the samples themselves through Render. The sound font loads
// before the constructor returns.
SynthPort::Options Offline()
{
    return {.Output = nullptr, .LoadInBackground = false, .SoundFont = {}};
}

TEST(Synthesizer, TheDefaultSoundFontIsFound)
{
    REQUIRE_SOUNDFONT();
    const std::string found = FindDefaultSoundFont();
    EXPECT_FALSE(found.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(found)) << found;
}

TEST(Synthesizer, IsSilentUntilANoteStartsAndAudibleAfterTheStartUpProgramChange)
{
    REQUIRE_SOUNDFONT();
    SynthPort port(Offline());
    ASSERT_TRUE(port.IsReady());
    ASSERT_TRUE(port.HasSoundFont());
    EXPECT_EQ(port.SampleRate(), 44100);

    // Status byte C0 with program 0x20 (32): the program change alone must sound nothing.
    port.Send(0x006420C0u);  // what start-up sends
    const std::vector<float> before = RenderLeft(port, 0.2);
    EXPECT_LT(Rms(before, 0, before.size()), Silence);

    port.Send(NoteOn(60)[0]);
    const std::vector<float> after = RenderLeft(port, 0.5);
    EXPECT_GT(Rms(after, 0, after.size()), 0.01);
}

TEST(Synthesizer, AHigherNoteHasAHigherFundamental)
{
    REQUIRE_SOUNDFONT();
    struct Note {
        std::int32_t Note;
        double Hz;
    };
    struct Case {
        const char* Instrument;
        std::int32_t Program;
        Note Low, High;
    };
    // Equal-tempered pitches, each High an octave above its Low. The 3% tolerance is about half a
    // semitone.
    const Case cases[] = {
        {"flute", 73, {60, 261.63}, {72, 523.25}},
        {"acoustic bass, the start-up instrument", 32, {47, 123.47}, {59, 246.94}},
    };
    // A fresh port for each note, so that nothing of the note before is still sounding.
    const auto measure = [](std::int32_t program, std::int32_t note) {
        SynthPort port(Offline());
        port.Send(ProgramChange(program)[0]);
        port.Send(NoteOn(note)[0]);
        const std::vector<float> sound = RenderLeft(port, 0.6);
        // Past the attack: 0.2 s of the steady part.
        return FundamentalHz(sound, std::size_t(0.3 * 44100), std::size_t(0.5 * 44100), 44100);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Instrument);
        const double low = measure(c.Program, c.Low.Note);
        const double high = measure(c.Program, c.High.Note);
        EXPECT_NEAR(low, c.Low.Hz, c.Low.Hz * 0.03);
        EXPECT_NEAR(high, c.High.Hz, c.High.Hz * 0.03);
        EXPECT_GT(high, low);
    }
}

TEST(Synthesizer, MessagesSentWhileTheSoundFontLoadsAreAppliedInOrderOnceReady)
{
    REQUIRE_SOUNDFONT();
    struct Case {
        const char* Behaviour;
        Messages Sent;
        bool SoundingAtTheEnd;
    };
    const Case cases[] = {
        {"note-on then note-off: silent once the note has died away", ProgramChange(73) + NoteOn(60) + NoteOff(60),
         false},
        {"note-off then note-on: the note sounds on", ProgramChange(73) + NoteOff(60) + NoteOn(60), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        // Loading in the background, so these messages arrive before the font is ready. They must
        // wait and then take effect in the order sent.
        SynthPort port({.Output = nullptr, .LoadInBackground = true, .SoundFont = {}});
        for (const std::uint32_t message : c.Sent)
            port.Send(message);
        ASSERT_TRUE(port.WaitUntilReady(std::chrono::seconds(10)));
        const std::vector<float> sound = RenderLeft(port, 3.0);
        // The last half second, 22050 samples, long after any note-off has died away.
        const double tail = Rms(sound, std::size_t(2.5 * 44100), sound.size());
        if (c.SoundingAtTheEnd)
            EXPECT_GT(tail, 0.01);
        else
            EXPECT_LT(tail, 0.0005);
        // All three messages fit in the waiting queue.
        EXPECT_EQ(port.DroppedMessages(), 0u);
    }
}

TEST(Synthesizer, AfterAStretchWithoutAStreamOnlyWhatTheWaitingMessagesLeftBehindSounds)
{
    REQUIRE_SOUNDFONT();
    // Messages that queued up while no stream was served, and the state they leave: what a new
    // stream must sound like, rather than every note of them at once.
    Messages legatoRow;
    for (std::int32_t note = 40; note < 70; ++note)
        legatoRow = legatoRow + NoteOn(note) + NoteOff(note);
    Messages sustainedRow;
    // Ten notes, 40 to 67, none of them released.
    for (std::int32_t note = 40; note < 70; note += 3)
        sustainedRow = sustainedRow + NoteOn(note);
    struct Case {
        const char* Behaviour;
        Messages Waiting, LeftBehind;
    };
    const Case cases[] = {
        {"a row played without Sustain: its last note", ProgramChange(32) + legatoRow + NoteOn(60),
         ProgramChange(32) + NoteOn(60)},
        {"notes played with Sustain: every one held", ProgramChange(73) + sustainedRow,
         ProgramChange(73) + sustainedRow},
        {"a row ended by Quiet: nothing", ProgramChange(32) + sustainedRow + Quiet(), ProgramChange(32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        SynthPort resumed(Offline());
        for (const std::uint32_t message : c.Waiting)
            resumed.Send(message);
        // Resume is the step a new stream takes. The resumed port must then match, sample by
        // sample, a port that was sent only LeftBehind.
        resumed.Resume();
        SynthPort expected(Offline());
        for (const std::uint32_t message : c.LeftBehind)
            expected.Send(message);
        const std::vector<float> heard = RenderLeft(resumed, 1.0);
        const std::vector<float> wanted = RenderLeft(expected, 1.0);
        float largestDifference = 0.0f;
        for (std::size_t i = 0; i < heard.size(); ++i)
            largestDifference = std::max(largestDifference, std::abs(heard[i] - wanted[i]));
        EXPECT_LT(largestDifference, Silence);
    }
}

TEST(Synthesizer, WithoutASoundFontItStaysSilentAndAcceptsEverything)
{
    // A font path that does not exist: the port still reports ready, but without a font, and must
    // take every message without making a sound.
    SynthPort port({.Output = nullptr, .LoadInBackground = false, .SoundFont = "/nonexistent/no-such-soundfont.sf2"});
    EXPECT_TRUE(port.IsReady());
    EXPECT_FALSE(port.HasSoundFont());
    for (const std::uint32_t message : ProgramChange(32) + NoteOn(60) + NoteOn(82) + Quiet() + NoteOn(300))
        port.Send(message);
    const std::vector<float> sound = RenderLeft(port, 0.3);
    EXPECT_LT(Rms(sound, 0, sound.size()), Silence);
}

TEST(EndTone, IsA1000HzSineOf50Milliseconds)
{
    const std::vector<float> tone = ToneSamples(1000, 50, OutputSampleRate);
    ASSERT_EQ(tone.size(), 2205u);  // 50 ms at 44.1 kHz
    // A sine of 1000 Hz changes sign 2000 times a second: 100 times in 50 ms, less the start at 0.
    int signChanges = 0;
    for (std::size_t i = 1; i < tone.size(); ++i)
        signChanges += (tone[i - 1] < 0.0f) != (tone[i] < 0.0f);
    EXPECT_NEAR(signChanges, 99, 1);
    EXPECT_NEAR(FundamentalHz(tone, 0, tone.size(), 44100), 1000.0, 10.0);
    const float peak = *std::max_element(tone.begin(), tone.end());
    EXPECT_NEAR(peak, ToneAmplitude, 0.001f);
    // The sine starts at phase zero.
    EXPECT_FLOAT_EQ(tone[0], 0.0f);
}

TEST(EndTone, FollowsItsFrequencyDurationAndRate)
{
    struct Case {
        std::int32_t Hz, Ms, Rate;
        std::size_t Frames;
        int SignChanges;
    };
    // For each tone, sign changes are twice its cycles, less the one at the start. 440 Hz over 100
    // ms is 44 cycles, so 87. 2000 Hz over 10 ms is 20 cycles, so 39. Durations of zero or less
    // give no frames.
    const Case cases[] = {
        {440, 100, 44100, 4410, 87}, {1000, 50, 48000, 2400, 99}, {2000, 10, 44100, 441, 39},
        {1000, 0, 44100, 0, 0},      {1000, -5, 44100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Hz) + " Hz, " + std::to_string(c.Ms) + " ms at " + std::to_string(c.Rate));
        const std::vector<float> tone = ToneSamples(c.Hz, c.Ms, c.Rate);
        EXPECT_EQ(tone.size(), c.Frames);
        int signChanges = 0;
        for (std::size_t i = 1; i < tone.size(); ++i)
            signChanges += (tone[i - 1] < 0.0f) != (tone[i] < 0.0f);
        EXPECT_NEAR(signChanges, c.SignChanges, 1);
    }
}

TEST(EndTone, KeepsItsPitchHoweverLongItPlays)
{
    // Whole seconds later the sine is where it started, for any frequency and rate, also where
    // frame x frequency would not fit in 64 bits.
    struct Case {
        std::int64_t Frame;
        std::int32_t Hz, Rate;
    };
    // With a whole-number frequency, a second holds whole cycles, so frame n and frame n % rate
    // share a phase. 48000 × 3×10^9 + 17 frames times 2147483647 Hz is about 3×10^23, past the
    // int64 range. Exact equality also requires ToneSample to reduce the frame before it computes
    // in floating point.
    const Case cases[] = {
        {3, 1000, 44100},
        {17, 2147483647, 48000},
        {48000LL * 3'000'000'000LL + 17, 2147483647, 48000},
        {44100LL * 1'000'000'000'000LL + 3, 1000, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Frame) + " at " + std::to_string(c.Hz) + " Hz");
        const std::int64_t sameFrameOfTheFirstSecond = c.Frame % c.Rate;
        EXPECT_EQ(ToneSample(c.Frame, c.Hz, c.Rate), ToneSample(sameFrameOfTheFirstSecond, c.Hz, c.Rate));
        EXPECT_LE(std::abs(ToneSample(c.Frame, c.Hz, c.Rate)), ToneAmplitude);
    }
}

TEST(EndTone, BeepReturnsOnlyWhenTheToneHasEnded)
{
    // With a sound card the tone plays; without one (CI) the same time passes in silence.
    const auto start = std::chrono::steady_clock::now();
    // Beep blocks for at least the tone's 50 ms.
    SoundSystem sound;
    sound.Beep(1000, 50);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(MessageQueue, AFullQueueRefusesMoreAndHandsOutWhatItHoldsInOrder)
{
    // Four slots: a fifth Push is refused until a Pop frees one. Three rounds make twelve pushes,
    // so the indices wrap around the slots more than once.
    SpscQueue<std::uint32_t, 4> queue;
    EXPECT_FALSE(queue.Pop().has_value());
    // Several rounds, so that the indices wrap around the slots.
    std::uint32_t next = 0, expected = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(queue.Push(next++));
        EXPECT_FALSE(queue.Push(999u));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(queue.Pop(), std::optional<std::uint32_t>(expected++));
        EXPECT_FALSE(queue.Pop().has_value());
    }
}

}  // namespace
}  // namespace sound_test
