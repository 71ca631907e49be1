/*
 * Writes the picture as MIDI or as a WAV file, each through a checked output target and an atomic
 * output. Both begin with CheckOutputTarget and stop on a refusal. MIDI is built in memory and
 * then staged as bytes and committed. Sound needs a named staging file that WritePictureWav fills
 * while a progress dialog runs. That file is committed only when writing succeeds, so a failure or
 * Cancel leaves the target path unwritten.
 */
#include "picture_export_run.h"

#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include "atomic_output.h"
#include "focus_return.h"
#include "output_target.h"
#include "picture_sound.h"

namespace {

// Sets the error text and returns false, so each failure can be reported and returned in one
// statement.
bool Fail(QString& error, const std::string& why)
{
    error = QString::fromStdString(why);
    return false;
}

}  // namespace

bool IsMidiFileName(const QString& path)
{
    // The suffix is lowercased, so "Tune.MID" and "tune.midi" both count.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("mid") || suffix == QStringLiteral("midi");
}

bool ExportPictureMidi(const Explorer& core, std::int32_t bands, const QString& path, QString& error)
{
    // Bytes staging fits MIDI, whose whole content is in memory before anything is written.
    const OutputTarget target = CheckOutputTarget(QFile::encodeName(path).toStdString(), Staging::Bytes);
    if (target.Kind == OutputKind::Refused)
        return Fail(error, target.Reason);
    std::string midi, why;
    if (!core.PictureAsMidiFile(bands, midi, why))
        return Fail(error, "the picture cannot be written as MIDI: " + why);
    AtomicOutput output(target);
    // Short-circuiting means Commit runs only after the bytes were staged.
    if (!output.Stage(midi, why) || !output.Commit(why))
        return Fail(error, why);
    return true;
}

bool ExportPictureSound(QWidget* parent, const Explorer& core, std::int32_t seconds, const QString& path,
                        QString& error)
{
    // A named staging file is needed here because WritePictureWav writes to a path, not to a
    // buffer.
    const OutputTarget target = CheckOutputTarget(QFile::encodeName(path).toStdString(), Staging::NamedFile);
    if (target.Kind == OutputKind::Refused)
        return Fail(error, target.Reason);
    AtomicOutput output(target);
    std::string staged, why;
    if (!output.StageFile(staged, why))
        return Fail(error, why);

    const FocusReturn back;
    QProgressDialog progress(
        QObject::tr("Making the picture's sound, %1 seconds, into %2…").arg(seconds).arg(QFileInfo(path).fileName()),
        QObject::tr("Cancel"), 0, 1000, parent);
    progress.setWindowTitle(QObject::tr("Export Picture as Sound"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // Maps the 0..1 fraction onto the dialog's 0..1000 range, so 0.25 shows as 250, and returns
    // false to stop the writer once Cancel is pressed.
    const PictureSoundProgress report = [&progress](double fraction) {
        progress.setValue(static_cast<int>(fraction * 1000.0));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    // When a cancelled write also fails, it counts as the user's Cancel, not as an error.
    if (!WritePictureWav(core.Model(), seconds, staged, why, report)) {
        // The user's own Cancel is no failure: nothing is written and nothing needs saying.
        if (progress.wasCanceled())
            return false;
        return Fail(error, "“" + path.toStdString() + "” was not written: " + why);
    }
    // The bar is filled before the commit, so it reads full even if the last report fell short of
    // 1.0.
    progress.setValue(1000);
    if (!output.Commit(why))
        return Fail(error, why);
    return true;
}
