/*
 * Exports a row as .mid or .wav. ExportRow first checks the name, the SoundFont (for WAV only) and
 * the output target, and only then makes the MIDI bytes. MIDI is staged as bytes and committed.
 * WAV is rendered into a staged named file under a window-modal progress dialog, then committed.
 * Each failure returns false with a sentence in error; a Cancel returns false with error left
 * empty.
 */
#include "row_export_run.h"

#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include "atomic_output.h"
#include "focus_return.h"
#include "output_target.h"
#include "row_export.h"
#include "synth_port.h"
#include "wav_render.h"

namespace {

bool IsWav(const QString& path)
{
    // The comparison ignores case, so "song.WAV" is rendered as WAV.
    return QFileInfo(path).suffix().compare(QStringLiteral("wav"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool IsRowExportFileName(const QString& path)
{
    // Lowercasing accepts ".MID" as well. A .midi file is not WAV, so it gets the MIDI bytes.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("mid") || suffix == QStringLiteral("midi") || suffix == QStringLiteral("wav");
}

bool ExportRow(QWidget* parent, const Explorer& core, std::int32_t row, const std::string& chosenSoundFont,
               const QString& path, QString& error)
{
    const auto fail = [&](const std::string& why) {
        error = QString::fromStdString(why);
        return false;
    };
    if (!IsRowExportFileName(path))
        return fail("“" + path.toStdString() +
                    "” cannot be written: a row is exported to a file ending in .mid or .wav");
    const bool wav = IsWav(path);
    // Only WAV needs a SoundFont; an empty choice falls back to the one FindDefaultSoundFont
    // returns.
    const std::string soundFont = !wav                      ? std::string()
                                  : chosenSoundFont.empty() ? FindDefaultSoundFont()
                                                            : chosenSoundFont;
    if (wav) {
        // The SoundFont is checked before anything is staged, so an unusable one leaves no file
        // behind.
        if (const std::string problem = SoundFontProblem(soundFont); !problem.empty())
            return fail("“" + path.toStdString() + "” cannot be written: " + problem);
    }
    const OutputTarget target =
        CheckOutputTarget(QFile::encodeName(path).toStdString(), wav ? Staging::NamedFile : Staging::Bytes);
    if (target.Kind == OutputKind::Refused)
        return fail(target.Reason);

    std::string midi, why;
    if (!core.RowAsMidiFile(row, midi, why))
        return fail("the row cannot be written as MIDI: " + why);
    AtomicOutput output(target);
    if (!wav) {
        // Commit runs only when staging succeeded; why carries the reason from whichever step
        // failed.
        if (!output.Stage(midi, why) || !output.Commit(why))
            return fail(why);
        return true;
    }

    std::string staged;
    if (!output.StageFile(staged, why))
        return fail(why);
    const FocusReturn back;
    QProgressDialog progress(QObject::tr("Rendering row %1 to %2…").arg(row).arg(QFileInfo(path).fileName()),
                             QObject::tr("Cancel"), 0, 1000, parent);
    progress.setWindowTitle(QObject::tr("Export Row"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // Each report turns the fraction into thousandths (0.25 becomes 250) and runs pending events
    // so the Cancel button can be clicked. It returns false once Cancel has been clicked, which
    // stops the render.
    const WavProgress report = [&progress](double fraction) {
        progress.setValue(static_cast<int>(fraction * 1000.0));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    if (!RenderMidiToWav(midi, soundFont, staged, why, report)) {
        // The user's own Cancel is no failure: nothing is written and nothing needs saying.
        if (progress.wasCanceled())
            return false;
        return fail("“" + path.toStdString() + "” was not written: " + why);
    }
    // Fills the bar before the commit, which may still take a moment.
    progress.setValue(1000);
    if (!output.Commit(why))
        return fail(why);
    return true;
}
