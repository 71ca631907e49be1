/*
 * Looks scales and key names up in the header's tables, checks a PitchMapping and moves notes onto
 * its scale. PitchMappingProblem runs its checks in order (range, key, scale, then
 * ScaleMissesRange), so each later step can index the tables and count on a non-empty range. For a
 * mapping that passes them all, NoteOnScale returns a note of the scale.
 */
#include "pitch_mapping.h"

namespace {

bool InScale(std::int32_t note, const PitchMapping& mapping)
{
    // Gives the pitch class above the key, kept in 0 to 11 even for notes below the key: note 2 in
    // key 9 gives (-7 % 12 + 12) % 12 = 5.
    return ScaleOf(mapping.Scale).Semitones.Has(((note - mapping.Key) % 12 + 12) % 12);
}

}  // namespace

const ScaleEntry& ScaleOf(MusicalScale scale)
{
    for (const ScaleEntry& entry : Scales) {
        if (entry.Scale == scale)
            return entry;
    }
    // An enum value with no row falls back to the first row. PitchMappingProblem detects this case
    // by comparing the returned row's Scale with the one asked for.
    return Scales[0];
}

const ScaleEntry* FindScale(std::string_view key)
{
    for (const ScaleEntry& entry : Scales) {
        if (entry.Key == key)
            return &entry;
    }
    return nullptr;
}

std::optional<std::int32_t> ParseKeyName(std::string_view name)
{
    // ASCII by hand: the locale (which Qt sets from the environment) must not change what a file
    // or a command line means.
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    // Compares exactly once the name's letters are folded to upper case. The table's names are
    // upper case, and '#' passes through the fold unchanged.
    for (std::size_t i = 0; i < KeyNames.size(); ++i) {
        const std::string_view key = KeyNames[i];
        if (name.size() != key.size())
            continue;
        bool same = true;
        for (std::size_t c = 0; c < key.size(); ++c)
            same = same && fold(name[c]) == key[c];
        if (same)
            return std::int32_t(i);
    }
    // A flat is the sharp a semitone below its letter: Db is C#. Only the five black keys: Cb and
    // Fb would be B and E, which nobody means when choosing a key.
    if (name.size() == 2 && name[1] == 'b') {
        // Looks for the natural letter whose previous entry is a sharp. "Eb" finds E at 4, and
        // KeyNames[3] is "D#", so 3 is returned. "Cb" finds no match because i starts at 1, and
        // "Fb" finds none because E before F has one character. The flat sign must be a lower-case
        // b.
        for (std::size_t i = 1; i < KeyNames.size(); ++i) {
            if (KeyNames[i].size() == 1 && KeyNames[i][0] == fold(name[0]) && KeyNames[i - 1].size() == 2)
                return std::int32_t(i - 1);
        }
    }
    return std::nullopt;
}

bool ValidPitchRange(std::int32_t low, std::int32_t high)
{
    return 0 <= low && low < high && high <= HighestMidiNote;
}

std::string ScaleMissesRange(const PitchMapping& mapping)
{
    // Returns at the first note on the scale, so only a range wholly off the scale builds the
    // message.
    for (std::int32_t note = mapping.LowestNote; note <= mapping.HighestNote; ++note) {
        if (InScale(note, mapping))
            return {};
    }
    std::string scale(ScaleOf(mapping.Scale).Caption);
    // Lower-cases the caption's first letter for use mid-sentence. This relies on it being an
    // upper-case ASCII letter, as each caption in the table is.
    scale[0] = char(scale[0] - 'A' + 'a');
    return "pitch range " + std::to_string(mapping.LowestNote) + " to " + std::to_string(mapping.HighestNote) +
           " holds no note of the " + scale + " scale in " + std::string(KeyNames[std::size_t(mapping.Key)]);
}

std::string PitchMappingProblem(const PitchMapping& mapping)
{
    if (!ValidPitchRange(mapping.LowestNote, mapping.HighestNote))
        return "the pitch range " + std::to_string(mapping.LowestNote) + " to " + std::to_string(mapping.HighestNote) +
               " is not a range of notes from 0 to 127 with the lowest below the highest.";
    // Checked before ScaleMissesRange, which indexes KeyNames with the key.
    if (mapping.Key < 0 || mapping.Key >= std::int32_t(KeyNames.size()))
        return "the key " + std::to_string(mapping.Key) + " is not one of C to B.";
    if (ScaleOf(mapping.Scale).Scale != mapping.Scale)
        return "the scale " + std::to_string(int(mapping.Scale)) + " is not one of the program's scales.";
    if (std::string missed = ScaleMissesRange(mapping); !missed.empty())
        return "the " + missed + ".";
    return {};
}

std::int32_t NoteOnScale(std::int32_t note, const PitchMapping& mapping)
{
    // Searches downward first, so a note off the scale falls to the nearest scale note beneath it:
    // in C major, note 61 gives 60 when the range reaches down to 60.
    for (std::int32_t below = note; below >= mapping.LowestNote; --below) {
        if (InScale(below, mapping))
            return below;
    }
    // Reached only when no scale note lies from the lowest note up to `note`. The first scale note
    // from the bottom of the range is then the nearest one above.
    for (std::int32_t above = mapping.LowestNote; above <= mapping.HighestNote; ++above) {
        if (InScale(above, mapping))
            return above;
    }
    return note;
}
