#pragma once
// Plays rows of the picture as notes, one column per ScanDelay milliseconds, driven by its
// owner's clock: a window's timer, or a virtual clock for a file. Nothing waits or sleeps here;
// Advance does what is due and tells when the next thing is.
//
// Per column x of a row: the white cursor pixel at (x, ScanRow); then, at the next Advance (once
// the owner has handled what happened meanwhile), the wait of ScanDelay milliseconds begins; then
// the column's note (PlayColumn). After column 499, or at a stop: the last
// note off, the end of the row reported (the owner switches to the playback scheme and repaints),
// then AllNotesOff.
//
// A row started while others play goes on top of them: it plays its whole row, and then the one
// below goes on from its own column, on whatever row the voice holds by then (the latest one
// started). The settings, the grid, MaxHits and the row are read at every use, so that whatever
// the user does between two columns takes effect from the next one.
//
// The bands of the picture (picture_bands.h) play the same way with one cursor: at each column
// every band takes the note step for its column sum, measured against the largest band sum,
// on a voice of its own on the band's channel, the top band first. A bands playback stacks with
// rows like any row, and ends as a row ends, each band's last note off before the end is reported
// and each band's channel quietened after it.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "chaos_model.h"
#include "note_voice.h"
#include "picture_bands.h"
#include "sound_settings.h"

// The `clickedRow` a bands playback reports when it ends.
inline constexpr std::int32_t BandsPlayback = -1;

class RowPlayerListener {
public:
    virtual ~RowPlayerListener() = default;
    // The cursor of column x has been drawn at (x, row) in white.
    virtual void CursorDrawn(std::int32_t x, std::int32_t row) = 0;
    // The cursor of a bands playback has reached column x (a scan line over the whole picture).
    virtual void BandsCursorDrawn(std::int32_t /*x*/, std::int32_t /*bands*/) {}
    // A row has ended (played to its end or stopped) and its last note is off; what the end of a
    // row shows (the playback scheme, the repaint) happens here, before AllNotesOff.
    // `clickedRow` is the row this playback was started on, BandsPlayback for the bands.
    virtual void RowEnded(std::int32_t clickedRow) = 0;
};

class RowPlayer {
public:
    using TimeMs = std::int64_t;

    // How many rows may play on top of one another. A held right button on a fast mouse starts a
    // row at every event; beyond this many a new one is refused, so that the cursors and notes
    // stay meaningful to a listener.
    static constexpr std::int32_t MaxRows = 64;

    RowPlayer(NoteVoice& voice, const SoundSettings& settings, const TChaosModel& model, RowPlayerListener& listener);

    // A right click on row `row` at time `now`: ScanRow becomes `row`, the program change is sent
    // and column 0's cursor drawn. False, doing nothing, when MaxRows rows are playing.
    bool Start(std::int32_t row, TimeMs now);
    // The picture's `bands` bands (MinBands to MaxBands) played together from time `now`: each
    // band's program change on its channel, then column 0's cursor. False, doing nothing, for a
    // count of bands outside that range or when MaxRows rows are playing.
    bool StartBands(std::int32_t bands, TimeMs now);
    // Ends every playing row at its current column, the top one first, each as a row ends.
    void Stop();
    // Does everything due by `now`; the time of the next thing to do, or none when no row plays.
    std::optional<TimeMs> Advance(TimeMs now);
    // When the next thing is due; none when no row plays.
    std::optional<TimeMs> NextDue() const;

    std::int32_t Playing() const { return std::int32_t(rows_.size()); }
    // Quiet for the bands' channels while a bands playback is in the stack (AllNotesOff on each of
    // its bands' voices); nothing otherwise. Channel 1 is the caller's voice's, quietened by it.
    void QuietBands();
    // The instrument's program change on the bands' channels while a bands playback is in the
    // stack, so that the bands follow the Instrument slider as a row does; nothing otherwise.
    void ProgramChangeBands();

private:
    // The most bands of any bands playback in the stack; 0 without one.
    std::int32_t BandsPlaying() const;

    struct Cursor {
        std::int32_t ClickedRow;
        std::int32_t Column;  // drawn, its note still to come
        TimeMs Due;           // when the wait starts, or once Waiting, when the note sounds
        bool Waiting;
        std::int32_t Bands;  // 0 for a row
    };
    void Draw(Cursor& cursor, TimeMs now);
    void PlayBandsColumn(std::int32_t bands, std::int32_t x);
    void EndTopRow();

    NoteVoice& voice_;
    const SoundSettings& settings_;
    const TChaosModel& model_;
    RowPlayerListener& listener_;
    std::vector<Cursor> rows_;  // the top one plays
    // The bands' voices, band b on BandChannel(b), with a note memory of their own; their wire is
    // the caller's voice's, looked up at every use.
    std::array<NoteVoice, MaxBands> bandVoices_;
};
