// The pitch mapping: the range and the scale that hit counts sound on, and the names files and
// command lines give them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hit_notes.h"
#include "paint_arithmetic.h"
#include "pitch_mapping.h"
#include "sound_test_support.h"

namespace sound_test {
namespace {

PitchMapping Mapping(std::int32_t low, std::int32_t high, MusicalScale scale = MusicalScale::Chromatic,
                     std::int32_t key = 0)
{
    // Fields not named keep PitchMapping's defaults.
    return {.LowestNote = low, .HighestNote = high, .Scale = scale, .Key = key};
}

TEST(PitchMapping, TheDefaultsSoundEveryCountOnTheNoteOfTheFixedFormula)
{
    // The formula the program has always used: ln-scaled counts from note 35 up to note 82.
    const auto fixedFormula = [](std::int32_t hits, double maxHits) {
        // A maximum of 1 gives a scaled log of 0, which sends every count to the lowest note.
        const std::int32_t b = ScaledLog(maxHits);
        // Integer division truncates, e.g. 42 hits against 1000: 373 × 47 / 690 = 25.4, so note
        // 60.
        return b <= 0 ? 35 : std::clamp(ScaledLog(double(hits)) * 47 / b + 35, 35, 82);
    };
    for (const double maxHits : {2.0, 3.0, 7.0, 1000.0, 65536.0, 1000000.0}) {
        SCOPED_TRACE(maxHits);
        std::int32_t differing = 0;
        for (std::int32_t hits = 1; hits <= std::int32_t(maxHits); ++hits) {
            const std::int32_t expected = fixedFormula(hits, maxHits);
            // A default PitchMapping and the overload without a mapping must both give the fixed
            // formula, so the defaults stand for 35 to 82, chromatic.
            if (NoteForHits(hits, maxHits, PitchMapping{}) != expected || NoteForHits(hits, maxHits) != expected)
                ++differing;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(PitchMapping, TheRangeStretchesTheLogScaleWithTheSameTruncations)
{
    // With MaxHits 1000 (b = 690): 10 hits give a = 230, 100 hits a = 460.
    struct Case {
        const char* Behaviour;
        PitchMapping Pitch;
        double MaxHits;
        std::int32_t Hits;
        std::int32_t Note;
    };
    // Case "a narrow range: 100 hits" traced: 460 × 12 / 690 = 8, plus 60 is 68. For 999 hits, ln
    // 999 × 100 truncates to 690, the same as the maximum, so the note is the top one. The last
    // case starts from 37, C#, which is off C major with nothing lower in range, so it rises to
    // 38, D.
    const Case cases[] = {
        {"the whole MIDI range: one hit is note 0", Mapping(0, 127), 1000, 1, 0},
        {"the whole MIDI range: 10 hits, 230 x 127 / 690 = 42.3", Mapping(0, 127), 1000, 10, 42},
        {"the whole MIDI range: 100 hits, 460 x 127 / 690 = 84.7", Mapping(0, 127), 1000, 100, 84},
        {"the whole MIDI range: the maximum is note 127", Mapping(0, 127), 1000, 1000, 127},
        {"a narrow range: 10 hits, 230 x 12 / 690 + 60 = 64", Mapping(60, 72), 1000, 10, 64},
        {"a narrow range: 100 hits", Mapping(60, 72), 1000, 100, 68},
        {"a range of two notes: 500 hits, 621 x 1 / 690, stay on the lower", Mapping(60, 61), 1000, 500, 60},
        {"a range of two notes: 999 hits have the log of the maximum", Mapping(60, 61), 1000, 999, 61},
        {"a range of two notes: the maximum is the higher", Mapping(60, 61), 1000, 1000, 61},
        {"a count above the maximum is the highest note", Mapping(20, 40), 1000, 5000, 40},
        {"no hits is the lowest note", Mapping(20, 40), 1000, 0, 20},
        {"a maximum of 1 (b = 0) is the lowest note", Mapping(20, 40), 1.0, 1, 20},
        {"a maximum of 1 on a scale: the lowest note put on the scale", Mapping(37, 60, MusicalScale::Major), 1.0, 1,
         38},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoteForHits(c.Hits, c.MaxHits, c.Pitch), c.Note) << c.Behaviour;
}

TEST(PitchMapping, ANoteGoesDownToTheScaleButNeverBelowTheRange)
{
    struct Case {
        const char* Behaviour;
        PitchMapping Pitch;
        std::int32_t Note;
        std::int32_t OnScale;
    };
    // A note drops to the nearest scale note at or above the lowest note. If there is none, it
    // rises to the range's lowest scale note; if the range holds none at all, the note is kept.
    // For example, D major pentatonic (D E F# A B) holds neither 60 nor 61.
    const Case cases[] = {
        {"chromatic keeps every note", Mapping(35, 82), 61, 61},
        {"C major: C#4 goes down to C4", Mapping(35, 82, MusicalScale::Major), 61, 60},
        {"C major: B3 is in the scale", Mapping(35, 82, MusicalScale::Major), 59, 59},
        {"C major: F#4 goes down to F4", Mapping(35, 82, MusicalScale::Major), 66, 65},
        {"D major: C4 goes down to B3", Mapping(35, 82, MusicalScale::Major, 2), 60, 59},
        {"A natural minor: G#4 goes down to G4", Mapping(35, 82, MusicalScale::NaturalMinor, 9), 68, 67},
        {"C major pentatonic: B4 goes down to A4", Mapping(35, 82, MusicalScale::MajorPentatonic), 71, 69},
        {"C minor pentatonic: E4 goes down to D#4", Mapping(35, 82, MusicalScale::MinorPentatonic), 64, 63},
        {"C whole tone: F4 goes down to E4", Mapping(35, 82, MusicalScale::WholeTone), 65, 64},
        {"C blues: F#4 is the blue note", Mapping(35, 82, MusicalScale::Blues), 66, 66},
        {"C blues: B4 goes down to A#4", Mapping(35, 82, MusicalScale::Blues), 71, 70},
        {"B blues: the key wraps round the octave, C5 goes down to B4", Mapping(35, 82, MusicalScale::Blues, 11), 72,
         71},
        {"no scale note between the lowest note and the note: up to the lowest scale note of the range",
         Mapping(61, 82, MusicalScale::Major), 61, 62},
        {"the lowest scale note of the range may lie above the note", Mapping(61, 82, MusicalScale::MajorPentatonic),
         61, 62},
        {"D major pentatonic has no note in C4 to C#4: the note is kept",
         Mapping(60, 61, MusicalScale::MajorPentatonic, 2), 61, 61},
        {"D major over the whole MIDI range: C-1 goes up to C#-1", Mapping(0, 127, MusicalScale::Major, 2), 0, 1},
        {"the highest note of the whole MIDI range", Mapping(0, 127, MusicalScale::Major), 127, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoteOnScale(c.Note, c.Pitch), c.OnScale) << c.Behaviour;
}

TEST(PitchMapping, OneRowUnderThreeScales)
{
    // The counts of a row from one hit to the maximum, under the default range in C.
    const std::vector<std::int32_t> counts = {1, 2, 3, 5, 10, 20, 42, 100, 200, 500, 1000};
    struct Case {
        MusicalScale Scale;
        std::vector<std::int32_t> Notes;
    };
    const Case cases[] = {
        {MusicalScale::Chromatic, {35, 39, 42, 45, 50, 55, 60, 66, 71, 77, 82}},
        {MusicalScale::Major, {35, 38, 41, 45, 50, 55, 60, 65, 71, 77, 81}},
        {MusicalScale::Blues, {36, 39, 42, 43, 48, 55, 60, 66, 70, 77, 82}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> notes;
        for (const std::int32_t hits : counts)
            notes.push_back(NoteForHits(hits, 1000, Mapping(35, 82, c.Scale)));
        EXPECT_EQ(notes, c.Notes) << ScaleOf(c.Scale).Caption;
    }
}

TEST(PitchMapping, ScalesAndKeysAreFoundByTheirNames)
{
    for (const ScaleEntry& entry : Scales) {
        // Every table entry is found by its key and maps back to the very same entry object.
        ASSERT_NE(FindScale(entry.Key), nullptr) << entry.Key;
        EXPECT_EQ(FindScale(entry.Key)->Scale, entry.Scale);
        EXPECT_EQ(&ScaleOf(entry.Scale), &entry);
    }
    for (const char* notAScale : {"", "Major", "minor", "natural minor", "blues ", "dorian"})
        EXPECT_EQ(FindScale(notAScale), nullptr) << '"' << notAScale << '"';

    struct Case {
        const char* Name;
        std::optional<std::int32_t> Key;
    };
    // A name is one letter of either case with an optional # or lowercase b. "b" alone is B, while
    // "DB", H, Cb, Fb, doubled accidentals, empty names and leading spaces are refused.
    const Case cases[] = {
        {"C", 0},
        {"c", 0},
        {"C#", 1},
        {"c#", 1},
        {"F#", 6},
        {"a#", 10},
        {"B", 11},
        {"H", std::nullopt},
        {"Db", 1},
        {"db", 1},
        {"Eb", 3},
        {"Gb", 6},
        {"ab", 8},
        {"Bb", 10},
        {"Cb", std::nullopt},
        {"Fb", std::nullopt},
        {"DB", std::nullopt},
        {"D#b", std::nullopt},
        {"b", 11},
        {"C##", std::nullopt},
        {"", std::nullopt},
        {" C", std::nullopt},
        {"#", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseKeyName(c.Name), c.Key) << '"' << c.Name << '"';
}

TEST(PitchMapping, ARangeNeedsTheLowestNoteBelowTheHighestWithinMidi)
{
    struct Case {
        std::int32_t Low, High;
        bool Valid;
    };
    // Valid means 0 ≤ low < high ≤ 127; equal ends are refused.
    const Case cases[] = {{35, 82, true},  {0, 127, true},  {0, 1, true},    {126, 127, true}, {60, 60, false},
                          {61, 60, false}, {-1, 60, false}, {0, 128, false}, {127, 128, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ValidPitchRange(c.Low, c.High), c.Valid) << c.Low << " to " << c.High;
        EXPECT_EQ(PitchMappingProblem(Mapping(c.Low, c.High)).empty(), c.Valid) << c.Low << " to " << c.High;
    }
    // The key must be a pitch class, so 12 and −1 are refused.
    EXPECT_NE(PitchMappingProblem(Mapping(35, 82, MusicalScale::Major, 12)), "");
    EXPECT_NE(PitchMappingProblem(Mapping(35, 82, MusicalScale::Major, -1)), "");
}

TEST(PitchMapping, ARangeMustHoldANoteOfTheScaleInItsKey)
{
    struct Case {
        PitchMapping Mapping;
        const char* Problem;  // empty: the mapping can be used
    };
    const Case cases[] = {
        // C minor pentatonic is C D# F G A#: 61 and 62 (C#, D) fall between C and D#.
        {Mapping(61, 62, MusicalScale::MinorPentatonic),
         "the pitch range 61 to 62 holds no note of the minor pentatonic scale in C."},
        {Mapping(61, 63, MusicalScale::MinorPentatonic), ""},
        {Mapping(60, 61, MusicalScale::MinorPentatonic), ""},
        {Mapping(61, 62, MusicalScale::MinorPentatonic, 1), ""},
        {Mapping(61, 62, MusicalScale::Chromatic), ""},
        // Whole tone on C has only the even pitch classes: 61 alone would be off it.
        {Mapping(61, 62, MusicalScale::WholeTone), ""},
        {Mapping(61, 62, MusicalScale::WholeTone, 1), ""},
        // D blues is D F G G# A C.
        {Mapping(63, 64, MusicalScale::Blues, 2), "the pitch range 63 to 64 holds no note of the blues scale in D."},
        {Mapping(63, 65, MusicalScale::Blues, 2), ""},
        {Mapping(120, 127, MusicalScale::Major, 11), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Mapping.LowestNote) + " to " + std::to_string(c.Mapping.HighestNote));
        EXPECT_EQ(PitchMappingProblem(c.Mapping), c.Problem);
    }
}

using MappedPlaybackTest = SoundTest;

TEST_F(MappedPlaybackTest, TheNoteStepAndTheProbeWorkOnTheNotesOnTheScale)
{
    // With MaxHits 1000, 10 hits are note 50 and 11 hits note 51; C major pentatonic puts both
    // on D3 (50), so the second cell repeats the note: switched off, not sounded again.
    model().Cell(10, 200) = 10;
    model().Cell(20, 200) = 11;
    model().MaxHits = 1000;
    settings.ScanDelay = 10;

    // Under the default mapping both cells give different notes, so each is struck.
    PlayRowToTheEnd(voice, settings, model(), 200);
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOn(50) + NoteOff(50) + NoteOn(51) + NoteOff(51) + Quiet());

    ForgetSent();
    settings.Pitch = Mapping(35, 82, MusicalScale::MajorPentatonic);
    PlayRowToTheEnd(voice, settings, model(), 200);
    EXPECT_EQ(Sent(), ProgramChange(32) + NoteOff(51) + NoteOn(50) + NoteOff(50) + NoteOff(50) + Quiet());

    ForgetSent();
    settings.Probe = true;
    settings.Pitch = Mapping(0, 127, MusicalScale::Major, 2);  // 10 hits: 42 (F#2), in D major
    // The probe sounds the note of cell (10, 200) under the current mapping and leaves it
    // sounding. The next probe first stops that note, then strikes its own.
    SoundProbe(voice, settings, model(), 10, 200);
    // E flat major is Eb F G Ab Bb C D, so 42 (F#) drops to 41 (F).
    settings.Pitch = Mapping(0, 127, MusicalScale::Major, 3);  // E flat major: down to F2
    SoundProbe(voice, settings, model(), 10, 200);
    EXPECT_EQ(Sent(), NoteOn(42) + NoteOff(42) + NoteOn(41));
}

TEST_F(MappedPlaybackTest, QuietReachesTheTopOfARangeAbove99)
{
    AllNotesOff(voice, settings.Pitch);
    EXPECT_EQ(Sent(), Quiet());

    ForgetSent();
    settings.Pitch = Mapping(40, 110);
    AllNotesOff(voice, settings.Pitch);
    // `Quiet()` alone is what a range up to 82 gets. A range reaching 110 adds a note-off for each
    // note from 100 to its top.
    Messages upTo110 = Quiet();
    for (std::int32_t note = 100; note <= 110; ++note)
        upTo110 = upTo110 + NoteOff(note);
    EXPECT_EQ(Sent(), upTo110);
}

}  // namespace
}  // namespace sound_test
