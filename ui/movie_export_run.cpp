/*
 * Records a sweep movie on a worker thread while the GUI thread runs a progress dialog. The writer
 * is opened first. A copy of the explorer records into it so the window's state is untouched. The
 * GUI loop polls the writer's encoded-frame count, pumps events and forwards Cancel to the writer
 * until the worker sets `done`. Only then is the thread joined and the writer finished, and the
 * outcome is sorted into success, silent cancel or an error sentence.
 */
#include "movie_export_run.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include "explorer.h"
#include "focus_return.h"
#include "movie_writer.h"

namespace {

// The sweep's own reports are not shown: the frame count is the progress.
class Unheard : public SweepListener {
public:
    // Ignores the sweep's own reports, since the progress bar follows the writer's frame count
    // instead.
    void SweepProgress(std::int32_t) override {}
    void SweepFinished(double, std::int64_t) override {}
};

}  // namespace

bool ExportSweepMovie(QWidget* parent, const Exploration& current, const MovieRequest& request, QString& error)
{
    std::string why;
    MovieWriter writer;
    // If the file cannot be opened, nothing is recorded and the writer's reason becomes the error.
    if (!writer.Open(QFile::encodeName(request.Path).toStdString(), request.Fps, WriteExploration(current), why,
                     request.Soundtrack)) {
        error = QString::fromStdString(why);
        return false;
    }
    // A copy: exporting is not running.
    auto copy = std::make_unique<Explorer>(current);
    const std::int64_t frames = SweepPassCount(copy->Model());

    const FocusReturn back;
    QProgressDialog progress(
        QObject::tr("Recording %1 frames into %2…").arg(frames).arg(QFileInfo(request.Path).fileName()),
        QObject::tr("Cancel"), 0, static_cast<int>(std::max<std::int64_t>(frames, 1)), parent);
    progress.setWindowTitle(QObject::tr("Export Sweep Movie"));
    progress.setWindowModality(Qt::WindowModal);
    // A minimum duration of zero shows the dialog at once instead of after Qt's default delay.
    progress.setMinimumDuration(0);
    progress.setValue(0);

    std::atomic<bool> done{false};
    bool recorded = false;
    std::thread recorder([&] {
        Unheard unheard;
        recorded = copy->RecordMovie(writer, request.Mode, unheard);
        // The release store pairs with the acquire load in the loop, so the loop ends only after
        // `recorded` has been set.
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) {
        progress.setValue(static_cast<int>(writer.FramesEncoded()));
        // Handles events for up to 20 ms each pass, so the bar repaints and the Cancel click is
        // seen.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (progress.wasCanceled())
            writer.Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The worker must be joined before Finish and before `recorded` is read.
    recorder.join();
    const bool finished = writer.Finish(why);
    // The user's own Cancel is no failure: no file is left and nothing needs saying.
    if (progress.wasCanceled() && writer.Cancelled())
        return false;
    // When no reason was reported, a generic phrase keeps the sentence complete.
    if (!finished || !recorded) {
        error = QObject::tr("“%1” was not written: %2")
                    .arg(request.Path, QString::fromStdString(why.empty() ? "the movie could not be recorded" : why));
        return false;
    }
    return true;
}
