#pragma once
// File > Render Poster…'s work: the poster's Run on a copy of the state (window_poster.h) and its
// PNG, on a thread of their own, with a progress dialog of passes done and Cancel. The window's
// event loop runs on meanwhile and its state is not touched. The file is written whole or not at
// all: a Cancel or a failure leaves neither it nor a temporary file.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include "atomic_output.h"
#include "poster_dialog.h"
#include "window_poster.h"

class QTimer;
class QWidget;

class PosterRender {
public:
    enum class Outcome { Written, Cancelled, Failed };
    // How it ended; `error` (a sentence) only when it failed.
    using Ended = std::function<void(Outcome outcome, const QString& error)>;

    // Starts the work on `current`'s copy, into the file that output (already staged as a named
    // file at `stagedPath`) puts in place; `ended` is called from the event loop, once.
    PosterRender(QWidget* parent, const Exploration& current, const PosterOrder& order,
                 std::unique_ptr<AtomicOutput> output, std::string stagedPath, Ended ended);
    // Stops the work, waits for its thread and leaves no file.
    ~PosterRender();
    PosterRender(const PosterRender&) = delete;
    PosterRender& operator=(const PosterRender&) = delete;

    QProgressDialog* Progress() const { return progress_; }
    std::int64_t PassesDone() const { return work_->PassesDone.load(); }
    std::int64_t Passes() const { return passes_; }
    void Cancel() { work_->Stop.store(true); }

private:
    void Check();

    PosterOrder order_;
    std::unique_ptr<AtomicOutput> output_;
    std::unique_ptr<PosterProgress> work_;
    std::int64_t passes_;
    QPointer<QProgressDialog> progress_;
    QTimer* timer_;
    Ended ended_;
    // Set by the thread as it ends.
    std::atomic<bool> done_{false};
    bool written_ = false;
    std::string error_;
    std::thread thread_;
};
