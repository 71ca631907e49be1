#pragma once
// The exploration kept for recovery. On close, and every few minutes while something has changed,
// the window's complete state goes to one file in the user's state folder, so that a close, a
// crash or a killed process loses at most the last few minutes. Nothing is restored by itself:
// File > Recover Unsaved Exploration opens the file.

#include <chrono>
#include <future>
#include <optional>
#include <string>

#include <QDateTime>
#include <QString>

#include "exploration.h"

// How often the state is kept while it changes.
inline constexpr std::chrono::milliseconds RecoveryInterval = std::chrono::minutes(2);

class ExplorationRecovery {
public:
    // `atStart` is the state the window starts in, which needs no keeping.
    explicit ExplorationRecovery(const Exploration& atStart);
    // Waits for a write under way.
    ~ExplorationRecovery();
    ExplorationRecovery(const ExplorationRecovery&) = delete;
    ExplorationRecovery& operator=(const ExplorationRecovery&) = delete;

    // $XDG_STATE_HOME/chaosgame-explorer/recovery.cge, with ~/.local/state in place of an unset or
    // relative XDG_STATE_HOME.
    static QString FilePath();
    // RecoveryInterval, or the milliseconds CGE_RECOVERY_INTERVAL_MS gives (the tests' way of not
    // waiting two minutes).
    static std::chrono::milliseconds Interval();

    // Keeping writes `current` to the file, whole or not at all, when it differs from the state
    // last kept, saved, opened or recovered, or when the last keeping failed. A failure is told on
    // standard error. Compressing the grid takes about a tenth of a second and syncing the file
    // as long as the disk wants, so the periodic keeping writes on a thread of its own, and lets
    // its tick pass while the last write is still under way; on close the write is done at once.
    void KeepInBackground(const Exploration& current);
    void KeepNow(const Exploration& current);

    // `current` is now in a file the user saved or opened: the file goes if this session wrote it.
    // One left by an earlier session stays on offer.
    void Settled(const Exploration& current);
    // `recovered` has been read from the file, which from now on holds this session's state.
    void Recovered(const Exploration& recovered);

    // When the file on offer was written: one an earlier session left. None when there is no file
    // or it holds this session's own state, which it does once a write under way has ended.
    std::optional<QDateTime> Offered();

private:
    bool Changed(const Exploration& current) const;
    // Waits for the write under way, if any, and takes note of how it ended.
    void Finish();

    Exploration kept_;           // the state there is no need to keep
    bool ours_ = false;          // the file holds this session's state
    bool failed_ = false;        // the last write failed: keep even what seems unchanged
    std::future<bool> writing_;  // the background write under way; true when it succeeded
};
