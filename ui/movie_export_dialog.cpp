/*
 * Shows a modal form for a sweep movie's file, frame mode, frame rate and sound, and returns the
 * choices only when the user accepts them. Every widget is a child of the stack-held dialog, so
 * the lambdas that capture by reference and the final read of the widgets all happen while they
 * still exist. The Browse button only rewrites the path box. The OK button runs
 * MovieRequestProblem first and closes the dialog only when that returns no text.
 */
#include "movie_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "error_box.h"
#include "focus_return.h"
#include "movie_format.h"

std::optional<MovieRequest> AskForMovieRequest(QWidget* parent, const QString& folder)
{
    const FocusReturn back;
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Export Sweep Movie"));
    auto* form = new QFormLayout(&dialog);

    auto* path = new QLineEdit(QDir(folder).filePath(QStringLiteral("sweep.mp4")), &dialog);
    path->setAccessibleName(QObject::tr("Movie file"));
    auto* browse = new QPushButton(QObject::tr("&Browse…"), &dialog);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(path);
    fileRow->addWidget(browse);
    form->addRow(QObject::tr("&File:"), fileRow);
    // Captures by reference, which holds because the dialog and this lambda's widgets outlive
    // exec().
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const FocusReturn backToDialog;
        const QString chosen = QFileDialog::getSaveFileName(
            &dialog, QObject::tr("Movie file"), path->text(),
            QObject::tr("MP4 (*.mp4);;WebM (*.webm);;Matroska, lossless (*.mkv);;GIF (*.gif)"));
        // An empty result is the file dialog's Cancel, so the typed path stays as it was.
        if (!chosen.isEmpty())
            path->setText(chosen);
    });

    auto* mode = new QComboBox(&dialog);
    // Each item's data is the MovieMode as an int, which is cast back when the request is built.
    mode->addItem(QObject::tr("Each multiplier alone"), static_cast<int>(MovieMode::Alone));
    mode->addItem(QObject::tr("Growing: the picture as it builds up"), static_cast<int>(MovieMode::Growing));
    mode->setAccessibleName(QObject::tr("What each frame shows"));
    form->addRow(QObject::tr("&Frames show:"), mode);

    auto* fps = new QSpinBox(&dialog);
    fps->setRange(MovieMinFps, MovieMaxFps);
    fps->setValue(MovieDefaultFps);
    fps->setSuffix(QObject::tr(" frames per second"));
    fps->setAccessibleName(QObject::tr("Frame rate"));
    form->addRow(QObject::tr("Frame &rate:"), fps);

    // Each frame's rows heard as the picture as sound plays a column; a .gif holds no sound.
    auto* sound = new QCheckBox(QObject::tr("With &sound"), &dialog);
    sound->setAccessibleName(QObject::tr("With sound"));
    sound->setToolTip(QObject::tr("Each frame's rows sound as one column of the picture as sound: AAC in .mp4, Opus "
                                  "in .webm, FLAC in .mkv; a .gif holds no sound"));
    form->addRow(sound);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A file the movie cannot be written to is said at once, and the dialog stays.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // An empty string means the request can be written; any other text is shown, and accept()
        // is skipped so the user can correct the form.
        const std::string problem = MovieRequestProblem(path->text().toStdString(), fps->value(), sound->isChecked());
        if (!problem.empty()) {
            ShowException(QString::fromStdString(problem));
            return;
        }
        dialog.accept();
    });
    // exec() blocks until OK or Cancel; Cancel, Esc or closing the window all give nothing.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The widgets are read after exec() returns, which works because the dialog still owns them in
    // this scope.
    return MovieRequest{path->text(), static_cast<MovieMode>(mode->currentData().toInt()), fps->value(),
                        sound->isChecked()};
}
