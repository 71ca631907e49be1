/*
 * Renders a poster on a worker thread of its own while the event loop polls it. The constructor
 * copies the state, sizes a progress dialog from the pass count, and starts both a 50 ms timer and
 * the thread. The thread counts the poster and writes its PNG to the staged file, then sets done_.
 * On each tick, Check copies the passes done into the dialog until it sees done_; it then joins
 * the thread, commits or abandons the output and calls ended_. Cancel only raises the shared Stop
 * flag, which both the counting and the PNG writer read.
 */
#include "poster_render_run.h"

#include <new>

#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include "poster_memory.h"
#include "poster_png.h"

PosterRender::PosterRender(QWidget* parent, const Exploration& current, const PosterOrder& order,
                           std::unique_ptr<AtomicOutput> output, std::string stagedPath, Ended ended)
    : order_(order), output_(std::move(output)), work_(std::make_unique<PosterProgress>()), ended_(std::move(ended))
{
    // A copy, taken now: the window's state goes on changing as the user works.
    auto start = std::make_shared<Exploration>(PosterStart(current, order.Request));
    passes_ = PosterPassCount(*start);

    // The side in pixels is the picture's side times the factor: a factor of 4 gives a poster four
    // times as wide and high as PictureSize.
    const std::int32_t side = PictureSize * order.Request.Factor;
    // The range is the pass count plus one, with at least one pass, so zero passes still give 0 to
    // 2. Since the bar only ever shows passes done, it stays short of full while the PNG is
    // written.
    progress_ = new QProgressDialog(
        QObject::tr("Rendering a poster of %1 x %1 into %2…").arg(side).arg(QFileInfo(order.Path).fileName()),
        QObject::tr("Cancel"), 0, int(std::max<std::int64_t>(passes_, 1)) + 1, parent);
    progress_->setObjectName(QStringLiteral("PosterProgress"));
    progress_->setWindowTitle(QObject::tr("Render Poster"));
    // The window stays in use while the poster is made.
    progress_->setWindowModality(Qt::NonModal);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog; Check hides it itself.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(0);
    progress_->setValue(0);
    QObject::connect(progress_, &QProgressDialog::canceled, progress_, [this] { Cancel(); });

    timer_ = new QTimer(progress_);
    timer_->setInterval(50);
    QObject::connect(timer_, &QTimer::timeout, progress_, [this] { Check(); });
    timer_->start();

    const std::int32_t bits = order.Request.SixteenBits ? 16 : 8;
    thread_ = std::thread([this, start, stagedPath = std::move(stagedPath), bits] {
        try {
            PosterGrid poster = PosterGridFor(order_.Request, *start);
            if (CountPoster(*start, poster, *work_)) {
                written_ = WritePosterPng(stagedPath, poster, *start, bits, error_,
                                          [this] { return work_->Stop.load(std::memory_order_relaxed); });
            }
        } catch (const std::bad_alloc&) {
            // written_ stays false here, so Check reports Failed with this sentence as the reason.
            error_ = "there was not enough memory for its " + MemorySizeText(PosterRequestBytes(order_.Request));
        }
        // The release store pairs with the acquire load in Check, so written_ and error_, set by
        // this thread, are seen there once done_ is.
        done_.store(true, std::memory_order_release);
    });
}

PosterRender::~PosterRender()
{
    // Raising Stop before the join lets the thread end at its next check of the flag instead of
    // running to the end.
    Cancel();
    if (thread_.joinable())
        thread_.join();
    output_->Abandon();
    delete progress_.data();
}

void PosterRender::Check()
{
    if (!done_.load(std::memory_order_acquire)) {
        // After a Cancel the bar is left where it stood.
        if (!work_->Stop.load())
            progress_->setValue(int(work_->PassesDone.load()));
        return;
    }
    timer_->stop();
    thread_.join();
    Outcome outcome = Outcome::Written;
    QString error;
    std::string why;
    // Stop is tested before written_, so a Cancel counts as Cancelled even when the thread had
    // already finished writing.
    if (work_->Stop.load()) {
        outcome = Outcome::Cancelled;
        output_->Abandon();
    } else if (!written_ || !output_->Commit(why)) {
        outcome = Outcome::Failed;
        output_->Abandon();
        // When written_ is true it was Commit that failed, so Commit's reason is shown; otherwise
        // the thread's own error_ is shown.
        error = written_ ? QString::fromStdString(why)
                         : QObject::tr("“%1” was not written: %2").arg(order_.Path, QString::fromStdString(error_));
    }
    progress_->hide();
    ended_(outcome, error);
}
