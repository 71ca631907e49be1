#pragma once
// What a played row does with a note that repeats the one before (Sound > Repeated Notes, saved
// with the exploration, chaosgame-render --repeats). Only rows played (and exported) heed it; the
// probe always follows the note step as designed.
//
// - AsDesigned: the note step as it always was. Without Sustain the second cell of a run of equal
//   notes switches the note off, and the row is silent until the note changes.
// - Hold: a cell whose note is the one the row struck last and which still sounds sends nothing, so
//   the note rings on through the run. A note that no longer sounds (switched off by the probe, by
//   Quiet, by the end of an earlier row) is struck again instead of staying silent.
// - StrikeAgain: a cell whose note is the one the row struck last sends that note's note-off and
//   then its note-on, with Sustain too, so every cell of a run is heard as a new note.
// In Hold and Strike Again, a new note switches off the one before (without Sustain) exactly when
// that one still sounds.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class RepeatedNotes : std::int32_t { AsDesigned, Hold, StrikeAgain };

struct RepeatedNotesName {
    RepeatedNotes Value;
    std::string_view Name;   // the saved and command-line name
    std::string_view Label;  // the menu's
};

inline constexpr std::array<RepeatedNotesName, 3> RepeatedNotesNames = {{
    {RepeatedNotes::AsDesigned, "designed", "As designed"},
    {RepeatedNotes::Hold, "hold", "Hold"},
    {RepeatedNotes::StrikeAgain, "strike", "Strike again"},
}};

inline constexpr std::string_view NameOf(RepeatedNotes value)
{
    for (const RepeatedNotesName& entry : RepeatedNotesNames)
        if (entry.Value == value)
            return entry.Name;
    return RepeatedNotesNames[0].Name;
}

// The mode saved or typed as `name`; none for a name that is not one.
inline constexpr std::optional<RepeatedNotes> RepeatedNotesFromName(std::string_view name)
{
    for (const RepeatedNotesName& entry : RepeatedNotesNames)
        if (entry.Name == name)
            return entry.Value;
    return std::nullopt;
}
