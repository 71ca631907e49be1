#include "row_player.h"

#include <algorithm>

#include "hit_notes.h"

RowPlayer::RowPlayer(NoteVoice& voice, const SoundSettings& settings, const TChaosModel& model,
                     RowPlayerListener& listener)
    : voice_(voice), settings_(settings), model_(model), listener_(listener)
{
    rows_.reserve(MaxRows);
}

bool RowPlayer::Start(std::int32_t row, TimeMs now)
{
    if (Playing() >= MaxRows)
        return false;
    voice_.ScanRow = row;
    // The instrument again, for a synthesizer that was connected or reset since the port opened.
    SendProgramChange(voice_, settings_);
    rows_.push_back({row, 0, now, false});
    Draw(rows_.back(), now);
    return true;
}

void RowPlayer::Draw(Cursor& cursor, TimeMs now)
{
    // The wait starts at the next Advance, once the events that came meanwhile have been handled:
    // a Delay or a stop chosen between two columns applies to this column's wait.
    cursor.Due = now;
    cursor.Waiting = false;
    listener_.CursorDrawn(cursor.Column, voice_.ScanRow);
}

void RowPlayer::EndTopRow()
{
    const std::int32_t clicked = rows_.back().ClickedRow;
    rows_.pop_back();
    SendNoteOff(voice_, voice_.CurrentNote);
    listener_.RowEnded(clicked);
    AllNotesOff(voice_, settings_.Pitch);
}

void RowPlayer::Stop()
{
    while (!rows_.empty())
        EndTopRow();
}

std::optional<RowPlayer::TimeMs> RowPlayer::Advance(TimeMs now)
{
    while (!rows_.empty() && rows_.back().Due <= now) {
        Cursor& top = rows_.back();
        if (!top.Waiting) {
            top.Waiting = true;
            top.Due = now + std::max<std::int32_t>(settings_.ScanDelay, 0);
            continue;
        }
        PlayColumn(voice_, settings_, model_, top.Column);
        if (++top.Column == PictureSize) {
            EndTopRow();
            continue;
        }
        Draw(top, now);
        // Back to the owner, who handles what came meanwhile before the wait begins.
        break;
    }
    return NextDue();
}

std::optional<RowPlayer::TimeMs> RowPlayer::NextDue() const
{
    if (rows_.empty())
        return std::nullopt;
    return rows_.back().Due;
}
