#pragma once
// Which notes the hit counts sound on: a range of MIDI notes and a musical scale in a key. The
// defaults (35 to 82, chromatic, C) give the notes the program has always played.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

enum class MusicalScale { Chromatic, Major, NaturalMinor, MajorPentatonic, MinorPentatonic, WholeTone, Blues };

// The pitch classes of a scale, as semitones above its key: bit s is set when s is in the scale.
struct SemitoneSet {
    std::uint16_t Bits = 0;
    constexpr SemitoneSet(std::initializer_list<std::int32_t> semitones)
    {
        for (const std::int32_t s : semitones)
            Bits = std::uint16_t(Bits | 1u << s);
    }
    constexpr bool Has(std::int32_t semitone) const { return (Bits >> semitone & 1u) != 0; }
};

struct ScaleEntry {
    MusicalScale Scale;
    std::string_view Key;      // in exploration files and on the command line
    std::string_view Caption;  // in the menu
    SemitoneSet Semitones;
};

inline constexpr std::array<ScaleEntry, 7> Scales{{
    {MusicalScale::Chromatic, "chromatic", "Chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {MusicalScale::Major, "major", "Major", {0, 2, 4, 5, 7, 9, 11}},
    {MusicalScale::NaturalMinor, "natural-minor", "Natural minor", {0, 2, 3, 5, 7, 8, 10}},
    {MusicalScale::MajorPentatonic, "major-pentatonic", "Major pentatonic", {0, 2, 4, 7, 9}},
    {MusicalScale::MinorPentatonic, "minor-pentatonic", "Minor pentatonic", {0, 3, 5, 7, 10}},
    {MusicalScale::WholeTone, "whole-tone", "Whole tone", {0, 2, 4, 6, 8, 10}},
    {MusicalScale::Blues, "blues", "Blues", {0, 3, 5, 6, 7, 10}},
}};

// Keys by pitch class: KeyNames[0] is C, KeyNames[11] is B.
inline constexpr std::array<std::string_view, 12> KeyNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                           "F#", "G",  "G#", "A",  "A#", "B"};

inline constexpr std::int32_t DefaultLowestNote = 35;
inline constexpr std::int32_t DefaultHighestNote = 82;
inline constexpr std::int32_t HighestMidiNote = 127;

struct PitchMapping {
    std::int32_t LowestNote = DefaultLowestNote;
    std::int32_t HighestNote = DefaultHighestNote;
    MusicalScale Scale = MusicalScale::Chromatic;
    std::int32_t Key = 0;  // pitch class of the key, 0 (C) to 11 (B)

    bool operator==(const PitchMapping&) const = default;
};

// The table's row of a scale.
const ScaleEntry& ScaleOf(MusicalScale scale);
// The scale whose Key is exactly `key`; null for anything else.
const ScaleEntry* FindScale(std::string_view key);
// The pitch class of a key name, ignoring the case of its letter ("c#" is C#); the flats Db, Eb,
// Gb, Ab and Bb are their sharps (C#, D#, F#, G#, A#). nullopt otherwise.
std::optional<std::int32_t> ParseKeyName(std::string_view name);

// Whether low and high make a range: 0 <= low < high <= 127.
bool ValidPitchRange(std::int32_t low, std::int32_t high);
// Empty when some note of the scale in the key lies in the range; otherwise what is wrong, as
// "pitch range 61 to 62 holds no note of the minor pentatonic scale in C" (no article, no stop).
// Such a range would sound notes off the scale.
std::string ScaleMissesRange(const PitchMapping& mapping);
// Empty for a mapping that can be used, otherwise one sentence saying what is wrong with it.
std::string PitchMappingProblem(const PitchMapping& mapping);

// A note of the range put on the scale: the highest note of the scale in the key that is at most
// `note` and at least the lowest note; if there is none, the lowest note of the scale in the
// range; if the scale has no note in the range (a mapping PitchMappingProblem refuses), `note`
// itself.
std::int32_t NoteOnScale(std::int32_t note, const PitchMapping& mapping);
