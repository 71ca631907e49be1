/*
 * Builds the top-level window around the form and wires its menus to the exploration document and
 * to the export and render operations. The constructor makes the form the fixed-size central
 * widget, creates the document from the form's exploration, starts the recovery timer, builds the
 * menus and then fills the Ask hooks with dialogs that a test may replace. Each File action asks
 * through a hook, treats an empty or negative answer as cancel, and calls a public operation that
 * runs inside Guarded, so an unexpected exception ends in an error box. A poster render reports
 * back through a queued call to PosterFinished, and closing the window abandons it, stops playback
 * and keeps the state for recovery.
 */
#include "main_window.h"

#include <new>
#include <stdexcept>
#include <string>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeySequence>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>

#include "error_box.h"
#include "exploration_document.h"
#include "exploration_file.h"
#include "focus_return.h"
#include "help_boxes.h"
#include "movie_export_dialog.h"
#include "movie_export_run.h"
#include "picture_export_run.h"
#include "picture_sound.h"
#include "poster_dialog.h"
#include "poster_memory.h"
#include "poster_render_run.h"
#include "row_export_run.h"
#include "sound_system.h"
#include "vertex_presets.h"
#include "vertex_rules.h"

namespace {

// Converted once from the file module's view with its explicit size, so the dialog filters and the
// name check share one spelling.
const QString ExplorationExtension =
    QString::fromUtf8(ExplorationFileExtension.data(), qsizetype(ExplorationFileExtension.size()));

// Case-insensitive, so a name that already ends in the extension in capitals is not given a second
// one.
bool IsExplorationFileName(const QString& path)
{
    return path.endsWith(ExplorationExtension, Qt::CaseInsensitive);
}

// Only the last component is used for the recent menu's captions; the full path goes into each
// entry's tooltip.
QString FileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Runs a file operation; one that runs out of memory (or meets another failure it did not expect)
// fails with an error box and the window goes on. Outputs remove what they staged as the
// exception passes them.
template <class Operation>
bool Guarded(Operation&& operation)
{
    // A normal failure comes back as the operation's own false; only exceptions reach the
    // handlers. bad_alloc is caught before std::exception, from which it derives, so it gets its
    // own message.
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        ShowException(QObject::tr("Out of memory: the file operation was abandoned and nothing was changed"));
    } catch (const std::exception& e) {
        ShowException(
            QObject::tr("The file operation failed and nothing was changed: %1").arg(QString::fromStdString(e.what())));
    }
    // Reached only after an exception, so callers see false just as for a failure the operation
    // reported itself.
    return false;
}

}  // namespace

TMainWindow::TMainWindow(SoundSystem& sound, QWidget* owner)
    : QMainWindow(owner), PosterMemoryLimit(DefaultMemoryLimit()), form_(new TForm1(sound, this))
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(form_->windowTitle());
    setCentralWidget(form_);
    // The form keeps its size; the window is as big as the form and the menu bar together.
    form_->setFixedSize(form_->size());
    setAcceptDrops(true);
    // Must exist before the timer and the menus: CreateFileMenu fills the recent menu at once,
    // which reads the document's recent list.
    document_ = std::make_unique<ExplorationDocument>(form_->CurrentExploration());
    RecoveryTimer = new QTimer(this);
    RecoveryTimer->setInterval(ExplorationRecovery::Interval());
    // Each tick passes the form's current exploration to the document's recovery; closeEvent makes
    // a last KeepNow and stops the timer.
    connect(RecoveryTimer, &QTimer::timeout, this,
            [this] { document_->Recovery().KeepInBackground(form_->CurrentExploration()); });
    RecoveryTimer->start();
    CreateFileMenu();
    CreateVerticesMenu();
    CreateViewMenu();
    CreateSoundMenu();
    CreateHelpMenu();
    // The hooks are filled last as defaults; a test may replace any of them after construction, so
    // that no dialog opens.
    AskForFile = [this](FileQuestion question) { return AskFor(question); };
    AskForMovie = [this] { return AskForMovieRequest(this, document_->Recent().LastFolder()); };
    AskForPoster = [this] {
        return AskForPosterOrder(this, document_->Recent().LastFolder(), form_->Core().Model().ColorScheme,
                                 PosterMemoryLimit);
    };
    // lastPlayed only seeds the spin box, which keeps the value within 0 to PictureSize - 1;
    // Cancel returns -1, and the Export Row action then stops before asking for a file.
    AskForRow = [this](int lastPlayed) {
        const FocusReturn back;
        bool ok = false;
        const int row = QInputDialog::getInt(this, tr("Export Row"), tr("Row to export (0 to 499):"), lastPlayed, 0,
                                             PictureSize - 1, 1, &ok);
        return ok ? row : -1;
    };
    // Same pattern: the range comes from the picture sound constants, and Cancel returns -1 so the
    // action asks for no file name.
    AskForSeconds = [this] {
        const FocusReturn back;
        bool ok = false;
        const int seconds =
            QInputDialog::getInt(this, tr("Export Picture as Sound"), tr("Length in seconds (1 to 600):"),
                                 PictureSoundDefaultSeconds, PictureSoundMinSeconds, PictureSoundMaxSeconds, 1, &ok);
        return ok ? seconds : -1;
    };
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::CreateFileMenu()
{
    // The field is set for the tests and the local is used to build the menu.
    QMenu* file = FileMenu = menuBar()->addMenu(tr("&File"));
    OpenAction = file->addAction(tr("&Open Exploration…"), this, [this] {
        if (const QString path = AskForFile(FileQuestion::OpenExploration); !path.isEmpty())
            OpenExploration(path);
    });
    OpenAction->setShortcut(QKeySequence::Open);
    RecentMenu = file->addMenu(tr("Open &Recent"));
    // Rebuilt each time it is about to show, so files opened or saved since the last look appear
    // in it.
    connect(RecentMenu, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    // Filled once now as well, so the menu has entries before it is first shown.
    FillRecentMenu();
    // Named even while hidden, as a screen reader lists it all the same.
    RecoverAction = file->addAction(tr("Recover &Unsaved Exploration"), this, [this] { RecoverExploration(); });
    // The file may come and go while the program runs (this session's own keeping takes it over).
    connect(file, &QMenu::aboutToShow, this, [this] { ShowRecoverAction(); });
    // Called once now so the action starts hidden or shown to match the kept file.
    ShowRecoverAction();
    file->addSeparator();
    SaveAction = file->addAction(tr("&Save Exploration"), this, [this] {
        // Save writes to the current path without asking; only an exploration with no path yet
        // asks, as Save As always does.
        const QString current = document_->CurrentPath();
        const QString path = current.isEmpty() ? AskForFile(FileQuestion::SaveExploration) : current;
        if (!path.isEmpty())
            SaveExploration(path);
    });
    SaveAction->setShortcut(QKeySequence::Save);
    SaveAsAction = file->addAction(tr("Save Exploration &As…"), this, [this] {
        if (const QString path = AskForFile(FileQuestion::SaveExploration); !path.isEmpty())
            SaveExploration(path);
    });
    SaveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    SavePictureAction = file->addAction(tr("Save &Picture…"), this, [this] {
        if (const QString path = AskForFile(FileQuestion::SavePicture); !path.isEmpty())
            SavePicture(path);
    });
    SavePictureAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    ExportRowAction = file->addAction(tr("&Export Row…"), this, [this] {
        // The row last scanned is offered; a negative answer ends the action before any file name
        // is asked.
        const int row = AskForRow(form_->Core().Voice().ScanRow);
        if (row < 0)
            return;
        if (const QString path = AskForFile(FileQuestion::ExportRow); !path.isEmpty())
            ExportRow(row, path);
    });
    ExportRowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    ExportMovieAction = file->addAction(tr("Export Sweep &Movie…"), this, [this] {
        // The dialog returns nothing on cancel, and then no export runs.
        if (const std::optional<MovieRequest> request = AskForMovie())
            ExportSweepMovie(*request);
    });
    ExportMovieAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    ExportPictureMidiAction = file->addAction(tr("Export Picture as M&IDI…"), this, [this] {
        if (const QString path = AskForFile(FileQuestion::ExportPictureMidi); !path.isEmpty())
            ExportPictureMidi(path);
    });
    ExportPictureSoundAction = file->addAction(tr("Export Picture as Sou&nd…"), this, [this] {
        const int seconds = AskForSeconds();
        if (seconds < 0)
            return;
        if (const QString path = AskForFile(FileQuestion::ExportPictureSound); !path.isEmpty())
            ExportPictureSound(seconds, path);
    });
    RenderPosterAction = file->addAction(tr("Render Pos&ter…"), this, [this] {
        if (const std::optional<PosterOrder> order = AskForPoster())
            RenderPoster(*order);
    });
    file->addSeparator();
    // Quit goes through close, so closeEvent runs and the state is kept for recovery.
    QuitAction = file->addAction(tr("&Quit"), this, &QWidget::close);
    QuitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void TMainWindow::CreateVerticesMenu()
{
    VerticesMenu = menuBar()->addMenu(tr("&Vertices"));
    QMenu* polygons = VerticesMenu->addMenu(tr("Regular &Polygon"));
    QMenu* centred = VerticesMenu->addMenu(tr("Polygon with &Centre"));
    // Each preset is placed by its key: the one keyed carpet goes straight into Vertices, keys
    // ending in -centre into Polygon with Centre, and the rest into Regular Polygon. The lambda
    // holds a reference to the preset, so the presets must outlive the window.
    for (const VertexPreset& preset : VertexPresets()) {
        const bool withCentre = preset.Key.ends_with("-centre");
        QMenu* menu = preset.Key == "carpet" ? VerticesMenu : withCentre ? centred : polygons;
        QAction* action = menu->addAction(QString::fromStdString(preset.Caption), this,
                                          [this, &preset] { form_->PlacePreset(preset); });
        // The preset's key becomes the action's object name, so tests can find it.
        action->setObjectName(QString::fromStdString(preset.Key));
    }
    VerticesMenu->addSeparator();
    UndoVertexAction = VerticesMenu->addAction(tr("&Undo Last Vertex"), this, [this] { form_->UndoLastVertexClick(); });
    UndoVertexAction->setShortcut(QKeySequence::Undo);
    CreateStepThrough();
    VerticesMenu->addSeparator();
    VertexColoursAction = VerticesMenu->addAction(tr("Vertex C&olours…"), this, [this] { AskForVertexColours(); });
    RuleMenu = VerticesMenu->addMenu(tr("&Rule"));
    // A QActionGroup is exclusive by default, so checking one rule unchecks the others; it is
    // parented to the menu.
    auto* rules = new QActionGroup(RuleMenu);
    for (const VertexRuleInfo& rule : VertexRules) {
        QAction* action = RuleMenu->addAction(QString::fromUtf8(rule.Caption.data(), qsizetype(rule.Caption.size())));
        action->setCheckable(true);
        action->setObjectName(QString::fromUtf8(rule.Key.data(), qsizetype(rule.Key.size())));
        rules->addAction(action);
        // Triggering only sets the model's rule; the check marks are redrawn from the model by
        // showRule.
        connect(action, &QAction::triggered, this, [this, r = rule.Rule] { form_->Core().SetRule(r); });
    }
    // The rule shown is the model's, which an opened exploration may have changed.
    const auto showRule = [this] {
        // The i-th action of the menu is matched to the i-th rule, so the menu must hold exactly
        // the rule actions, in the order of VertexRules.
        const QList<QAction*> actions = RuleMenu->actions();
        for (std::size_t i = 0; i < VertexRules.size(); ++i)
            actions[qsizetype(i)]->setChecked(VertexRules[i].Rule == form_->Core().Model().Rule);
    };
    connect(RuleMenu, &QMenu::aboutToShow, this, showRule);
    showRule();
}

void TMainWindow::CreateHelpMenu()
{
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    ShortcutsAction = help->addAction(tr("&Keyboard and Sound"), this,
                                      [this] { ShowKeyboardHelp(this, DescribePitch(form_->Core().Sound().Pitch)); });
    ShortcutsAction->setShortcut(QKeySequence(Qt::Key_F1));
    AboutAction = help->addAction(tr("&About Chaos Game Explorer"), this, [this] { ShowAboutBox(this); });
}

void TMainWindow::FillRecentMenu()
{
    // Cleared first, as the menu is rebuilt on every show.
    RecentMenu->clear();
    const QStringList files = document_->Recent().Files();
    for (int i = 0; i < files.size(); ++i) {
        // Copied into the lambda by value, as files goes out of scope once the menu is built.
        // Numbering starts at 1: the third file, x.cge, gets the caption "&3 x.cge" and is picked
        // with 3.
        const QString path = files[i];
        // Alt and the number pick an entry from the keyboard.
        RecentMenu
            ->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(FileName(path)), this,
                        [this, path] { OpenExploration(path); })
            ->setToolTip(path);
    }
    // An empty list still gets a disabled (none) line, so the submenu never opens empty.
    if (files.isEmpty())
        RecentMenu->addAction(tr("(none)"))->setEnabled(false);
    RecentMenu->addSeparator();
    // Disabled when there is nothing to clear; an emptied list shows on the next rebuild.
    RecentMenu->addAction(tr("&Clear Recent"), this, [this] { document_->Recent().Clear(); })
        ->setEnabled(!files.isEmpty());
}

void TMainWindow::ShowRecoverAction()
{
    // Offered gives the time of a kept exploration or nothing; the action is hidden when there is
    // none, and otherwise its text carries that time as day, short month, hours and minutes in the
    // user's locale.
    const std::optional<QDateTime> kept = document_->Recovery().Offered();
    RecoverAction->setVisible(kept.has_value());
    if (kept)
        RecoverAction->setText(
            tr("Recover &Unsaved Exploration (%1)").arg(QLocale().toString(*kept, QStringLiteral("d MMM HH:mm"))));
}

QString TMainWindow::AskFor(FileQuestion question)
{
    // Every dialog below returns from inside the switch, so this object outlives each of them.
    const FocusReturn back;
    const QString folder = document_->Recent().LastFolder();
    switch (question) {
    case FileQuestion::OpenExploration:
        return QFileDialog::getOpenFileName(
            this, tr("Open Exploration"), folder,
            tr("Explorations and pictures (*%1 *.png);;All files (*)").arg(ExplorationExtension));
    case FileQuestion::SaveExploration: {
        QString path = QFileDialog::getSaveFileName(this, tr("Save Exploration"), folder,
                                                    tr("Explorations (*%1)").arg(ExplorationExtension));
        // Extensions are added only where a name lacks one the program handles, and only to a
        // non-empty answer, so a cancel stays empty.
        if (!path.isEmpty() && !IsExplorationFileName(path))
            path += ExplorationExtension;
        return path;
    }
    case FileQuestion::ExportRow: {
        QString path = QFileDialog::getSaveFileName(this, tr("Export Row"), folder,
                                                    tr("Standard MIDI File (*.mid);;WAV audio (*.wav)"));
        if (!path.isEmpty() && !IsRowExportFileName(path))
            path += QStringLiteral(".mid");
        return path;
    }
    case FileQuestion::ExportPictureMidi: {
        QString path =
            QFileDialog::getSaveFileName(this, tr("Export Picture as MIDI"), folder, tr("Standard MIDI File (*.mid)"));
        if (!path.isEmpty() && !IsMidiFileName(path))
            path += QStringLiteral(".mid");
        return path;
    }
    case FileQuestion::ExportPictureSound: {
        QString path =
            QFileDialog::getSaveFileName(this, tr("Export Picture as Sound"), folder, tr("WAV audio (*.wav)"));
        // A name such as take.1 has the suffix 1 and is left as it is; only a name with no suffix
        // at all gains .wav.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".wav");
        return path;
    }
    case FileQuestion::SoundFont:
        // The only question that does not start in the last folder used, and the only save-or-open
        // case with no extension added.
        return QFileDialog::getOpenFileName(this, tr("SoundFont"), QStringLiteral("/usr/share/sounds"),
                                            tr("SoundFonts (*.sf2 *.sf3);;All files (*)"));
    case FileQuestion::SavePicture: {
        QString path = QFileDialog::getSaveFileName(this, tr("Save Picture"), folder, tr("PNG pictures (*.png)"));
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".png");
        return path;
    }
    }
    // Reached only for a value outside the enum; the empty string reads as a cancel.
    return {};
}

bool TMainWindow::OpenExploration(const QString& path)
{
    // QFile::encodeName gives the file system's byte spelling, so typed and dropped names share
    // OpenExplorationFile.
    return OpenExplorationFile(QFile::encodeName(path));
}

bool TMainWindow::OpenExplorationFile(const QByteArray& localPath)
{
    return Guarded([&] {
        QString problem;
        // On failure Read fills problem and returns null, and the form is left as it was.
        const std::unique_ptr<Exploration> read = document_->Read(localPath, problem);
        if (!read) {
            ShowException(problem);
            return false;
        }
        // The form is shown first; the document then records the form's own exploration rather
        // than read, so what it tracks is what the form holds.
        form_->ShowExploration(*read);
        document_->Opened(localPath, form_->CurrentExploration());
        return true;
    });
}

bool TMainWindow::RecoverExploration()
{
    return Guarded([&] {
        QString problem;
        const std::unique_ptr<Exploration> read = document_->ReadRecovery(problem);
        if (!read) {
            ShowException(problem);
            return false;
        }
        form_->ShowExploration(*read);
        // The same order as for an opened file: the form shows the exploration first and the
        // document records the form's copy.
        document_->Recovered(form_->CurrentExploration());
        return true;
    });
}

bool TMainWindow::SaveExploration(const QString& path)
{
    return Guarded([&] {
        QString error;
        // Save fills error when it returns false; an exception goes to Guarded instead.
        if (!document_->Save(path, form_->CurrentExploration(), error)) {
            ShowException(error);
            return false;
        }
        return true;
    });
}

bool TMainWindow::SavePicture(const QString& path)
{
    return Guarded([&] {
        QString error;
        // The picture is taken from the canvas as it is drawn, together with the exploration.
        if (!document_->SavePicture(path, form_->PaintBox1->Canvas(), form_->CurrentExploration(), error)) {
            ShowException(error);
            return false;
        }
        return true;
    });
}

bool TMainWindow::ExportSweepMovie(const MovieRequest& request)
{
    QString error;
    // Two paths return false here: the export's own failure, which fills error, and an exception,
    // after which Guarded has shown its box and error stays empty; only the first needs a box.
    if (!Guarded([&] { return ::ExportSweepMovie(this, form_->CurrentExploration(), request, error); })) {
        if (!error.isEmpty())  // else the box was shown
            ShowException(error);
        return false;
    }
    return true;
}

bool TMainWindow::ExportRow(int row, const QString& path)
{
    QString error;
    if (!Guarded([&] { return ::ExportRow(this, form_->Core(), row, form_->Sound().SoundFont(), path, error); })) {
        if (!error.isEmpty())  // else the box was shown
            ShowException(error);
        return false;
    }
    return true;
}

bool TMainWindow::ExportPictureMidi(const QString& path)
{
    QString error;
    if (!Guarded([&] { return ::ExportPictureMidi(form_->Core(), form_->Bands(), path, error); })) {
        if (!error.isEmpty())
            ShowException(error);
        return false;
    }
    return true;
}

bool TMainWindow::ExportPictureSound(int seconds, const QString& path)
{
    QString error;
    if (!Guarded([&] { return ::ExportPictureSound(this, form_->Core(), seconds, path, error); })) {
        if (!error.isEmpty())  // else the box was shown, or the user cancelled
            ShowException(error);
        return false;
    }
    return true;
}

bool TMainWindow::RenderPoster(const PosterOrder& order)
{
    // One render at a time: posterRun_ stays set until PosterFinished or closeEvent resets it.
    if (posterRun_) {
        ShowException(tr("A poster is being rendered already"));
        return false;
    }
    return Guarded([&] {
        // Checked against the memory limit before anything is made on disk.
        if (const QString problem = PosterOrderProblem(order, PosterMemoryLimit); !problem.isEmpty()) {
            ShowException(problem);
            return false;
        }
        // The target is checked and a staged file made before the run starts, so a bad path fails
        // here with nothing started; the output is then moved into the run, which owns it.
        const OutputTarget target = CheckOutputTarget(QFile::encodeName(order.Path).toStdString(), Staging::NamedFile);
        auto output = std::make_unique<AtomicOutput>(target);
        std::string staged, why;
        if (!output->StageFile(staged, why)) {
            ShowException(QString::fromStdString(why));
            return false;
        }
        const QString path = order.Path;
        // Disabled until PosterFinished or closeEvent turns it back on.
        RenderPosterAction->setEnabled(false);
        // path is copied into the callbacks, as order is a reference that need not outlive this
        // call.
        posterRun_ = std::make_unique<PosterRender>(this, form_->CurrentExploration(), order, std::move(output), staged,
                                                    [this, path](PosterRender::Outcome outcome, const QString& error) {
                                                        // Said once the run is gone, as a message box waits for the user.
                                                        QTimer::singleShot(0, this, [this, path, outcome, error] {
                                                            PosterFinished(int(outcome), error, path);
                                                        });
                                                    });
        return true;
    });
}

void TMainWindow::PosterFinished(int outcome, const QString& error, const QString& path)
{
    // The run is destroyed and the action re-enabled for every outcome; a Cancelled outcome gets
    // neither note nor box.
    posterRun_.reset();
    RenderPosterAction->setEnabled(true);
    if (outcome == int(PosterRender::Outcome::Written)) {
        const QString message = tr("Poster written to %1").arg(path);
        // Announced through the form as well as in the note.
        form_->Announce(message);
        // Not modal: the window goes on while the note is up.
        auto* note = new QMessageBox(QMessageBox::Information, tr("Render Poster"), message, QMessageBox::Ok, this);
        // Nothing else holds the heap box, so it deletes itself when closed.
        note->setAttribute(Qt::WA_DeleteOnClose);
        note->setModal(false);
        note->show();
    } else if (outcome == int(PosterRender::Outcome::Failed)) {
        ShowException(error);
    }
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    // A poster being rendered is abandoned, leaving no file.
    posterRun_.reset();
    // Re-enabled so an abandoned run does not leave the action disabled.
    RenderPosterAction->setEnabled(true);
    // Rows playing end at once, their notes switched off.
    form_->StopPlaybacks();
    // The close asks nothing; what has not been saved is kept for File > Recover.
    document_->Recovery().KeepNow(form_->CurrentExploration());
    // Stopped after the final keep, so no timed keep follows it.
    RecoveryTimer->stop();
    // The base handler accepts the close.
    QMainWindow::closeEvent(event);
}

bool TMainWindow::TakesDrop(const QMimeData* data)
{
    const QList<QUrl> urls = data->urls();
    // Exactly one URL, and a local file: two files or a remote link are refused at drag enter, so
    // no drop is offered.
    return urls.size() == 1 && urls.front().isLocalFile();
}

void TMainWindow::OpenDropped(const QMimeData* data)
{
    if (!TakesDrop(data))
        return;
    // Opened once the drop has been answered, so that the dragging program is not kept waiting
    // behind an error box.
    // The URL's own bytes: a name that is not UTF-8 comes percent-encoded, and toLocalFile would
    // turn it into another name.
    const QByteArray path = QByteArray::fromPercentEncoding(data->urls().front().path(QUrl::FullyEncoded).toLatin1());
    QMetaObject::invokeMethod(
        this, [this, path] { OpenExplorationFile(path); }, Qt::QueuedConnection);
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Not accepting leaves the drop refused, and dropEvent is then not called.
    if (TakesDrop(event->mimeData()))
        event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event)
{
    if (!TakesDrop(event->mimeData()))
        return;
    // Accepted before the file is opened; OpenDropped only queues the open, so the drop is
    // answered first.
    event->acceptProposedAction();
    OpenDropped(event->mimeData());
}
