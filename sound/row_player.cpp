#include "row_player.h"

#include <algorithm>

#include "hit_notes.h"

RowPlayer::RowPlayer(NoteVoice& voice, const SoundSettings& settings, const TChaosModel& model,
                     RowPlayerListener& listener)
    : voice_(voice), settings_(settings), model_(model), listener_(listener)
{
    rows_.reserve(MaxRows);
    for (std::int32_t band = 0; band < MaxBands; ++band)
        bandVoices_[std::size_t(band)].Channel = BandChannel(band);
}

bool RowPlayer::Start(std::int32_t row, TimeMs now)
{
    if (Playing() >= MaxRows)
        return false;
    voice_.ScanRow = row;
    // The instrument again, for a synthesizer that was connected or reset since the port opened.
    SendProgramChange(voice_, settings_);
    rows_.push_back({row, 0, now, false, 0});
    Draw(rows_.back(), now);
    return true;
}

bool RowPlayer::StartBands(std::int32_t bands, TimeMs now)
{
    if (Playing() >= MaxRows || bands < MinBands || bands > MaxBands)
        return false;
    for (std::int32_t band = 0; band < bands; ++band) {
        NoteVoice& bandVoice = bandVoices_[std::size_t(band)];
        bandVoice.Wire = voice_.Wire;
        SendProgramChange(bandVoice, settings_);
    }
    rows_.push_back({BandsPlayback, 0, now, false, bands});
    Draw(rows_.back(), now);
    return true;
}

void RowPlayer::PlayBandsColumn(std::int32_t bands, std::int32_t x)
{
    // The largest sum is looked for afresh at every column, as a row reads MaxHits at every use:
    // a quarter of a million additions, far less than a column's wait.
    const double largest = double(LargestBandSum(model_, bands));
    const std::vector<std::int64_t> sums = ColumnBandSums(model_, x, bands);
    for (std::int32_t band = 0; band < bands; ++band) {
        NoteVoice& bandVoice = bandVoices_[std::size_t(band)];
        bandVoice.Wire = voice_.Wire;
        PlayCount(bandVoice, settings_, sums[std::size_t(band)], largest);
    }
}

std::int32_t RowPlayer::BandsPlaying() const
{
    std::int32_t bands = 0;
    for (const Cursor& cursor : rows_)
        bands = std::max(bands, cursor.Bands);
    return bands;
}

void RowPlayer::QuietBands()
{
    for (std::int32_t band = 0; band < BandsPlaying(); ++band) {
        NoteVoice& bandVoice = bandVoices_[std::size_t(band)];
        bandVoice.Wire = voice_.Wire;
        AllNotesOff(bandVoice, settings_.Pitch);
    }
}

void RowPlayer::ProgramChangeBands()
{
    for (std::int32_t band = 0; band < BandsPlaying(); ++band) {
        NoteVoice& bandVoice = bandVoices_[std::size_t(band)];
        bandVoice.Wire = voice_.Wire;
        SendProgramChange(bandVoice, settings_);
    }
}

void RowPlayer::Draw(Cursor& cursor, TimeMs now)
{
    // The wait starts at the next Advance, once the events that came meanwhile have been handled:
    // a Delay or a stop chosen between two columns applies to this column's wait.
    cursor.Due = now;
    cursor.Waiting = false;
    if (cursor.Bands > 0)
        listener_.BandsCursorDrawn(cursor.Column, cursor.Bands);
    else
        listener_.CursorDrawn(cursor.Column, voice_.ScanRow);
}

void RowPlayer::EndTopRow()
{
    const std::int32_t clicked = rows_.back().ClickedRow;
    const std::int32_t bands = rows_.back().Bands;
    rows_.pop_back();
    if (bands == 0) {
        SendNoteOff(voice_, voice_.CurrentNote);
        listener_.RowEnded(clicked);
        AllNotesOff(voice_, settings_.Pitch);
        return;
    }
    for (std::int32_t band = 0; band < bands; ++band) {
        NoteVoice& bandVoice = bandVoices_[std::size_t(band)];
        bandVoice.Wire = voice_.Wire;
        SendNoteOff(bandVoice, bandVoice.CurrentNote);
    }
    listener_.RowEnded(clicked);
    for (std::int32_t band = 0; band < bands; ++band)
        AllNotesOff(bandVoices_[std::size_t(band)], settings_.Pitch);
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
        if (top.Bands > 0)
            PlayBandsColumn(top.Bands, top.Column);
        else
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
