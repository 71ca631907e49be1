#pragma once
// The top-level window: the menu bar above the form, which keeps its size and layout below it.
// The menus keep and share the user's work (File), place vertices and choose the rule of the game
// (Vertices), control the sound (Sound) and explain the program (Help); nothing in them changes
// what a control of the form does.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "Unit1.h"

class ExplorationDocument;
class QAction;
class QMenu;
class QMimeData;
class QTimer;
class SoundSystem;

class TMainWindow : public QMainWindow {
public:
    // Plays through `sound`, which outlives the window.
    explicit TMainWindow(SoundSystem& sound, QWidget* owner = nullptr);
    ~TMainWindow() override;

    TForm1* Form() const { return form_; }

    // Opens a saved exploration, or a picture saved by the program, in place of the current state;
    // rows playing end first. Anything else gets an error box naming the file and the problem,
    // and changes nothing.
    bool OpenExploration(const QString& path);
    // The same for a name as the file system spells it, which need not be UTF-8 (a command line's
    // argument, a dropped file's URL).
    bool OpenExplorationFile(const QByteArray& localPath);
    // Saves the current state; false, after an error box, when the file could not be written.
    bool SaveExploration(const QString& path);
    bool SavePicture(const QString& path);
    // Opens the exploration kept for recovery (File > Recover Unsaved Exploration); a damaged one
    // gets an error box like any bad file, and nothing changes or is removed.
    bool RecoverExploration();

    // A drop of one local file opens it, after the drop has been answered.
    static bool TakesDrop(const QMimeData* data);
    void OpenDropped(const QMimeData* data);

    // How a file name is asked for; a test puts its own answer here. An empty answer cancels.
    enum class FileQuestion {
        OpenExploration,
        SaveExploration,
        SavePicture,
        ExportRow,
        SoundFont,
        ExportPictureMidi,
        ExportPictureSound
    };
    std::function<QString(FileQuestion)> AskForFile;
    // Which row File > Export Row writes, offered as the row last played; -1 cancels.
    std::function<int(int lastPlayed)> AskForRow;

    // Writes row `row` with the current sound settings; false after an error box.
    bool ExportRow(int row, const QString& path);
    // How long the picture's sound lasts, in seconds (1 to 600); -1 cancels. A test puts its own
    // answer here.
    std::function<int()> AskForSeconds;
    // The picture's bands (Sound > Bands) as MIDI, and the picture as sound; false after an
    // error box (or, for the sound, a Cancel).
    bool ExportPictureMidi(const QString& path);
    bool ExportPictureSound(int seconds, const QString& path);

    // What File > Export Sweep Movie asks for; a test puts its own answer here. Nothing cancels.
    std::function<std::optional<struct MovieRequest>()> AskForMovie;
    // Records the next sweep of the current state as a movie; false after an error box.
    bool ExportSweepMovie(const struct MovieRequest& request);

    // What File > Render Poster asks for; a test puts its own answer here. Nothing cancels.
    std::function<std::optional<struct PosterOrder>()> AskForPoster;
    // Starts rendering the poster on its own thread, with a progress dialog and Cancel; false,
    // after an error box, when it cannot be made (nothing is started then). How it ends is shown
    // when it ends: a status message naming the file, an error box, or nothing after a Cancel.
    bool RenderPoster(const struct PosterOrder& order);
    // The poster being rendered, or null.
    class PosterRender* PosterRun() const { return posterRun_.get(); }
    // The most memory a poster may take: half the machine's.
    std::uint64_t PosterMemoryLimit;

    // The Sound menu's choices; false after an error box, changing nothing.
    bool ChooseOutput(const struct MidiOutputChoice& choice);
    // Starts loading a SoundFont in the background; the end is told to SoundFontSettled (and an
    // error box on failure).
    bool ChooseSoundFontFile(const QString& path);
    std::function<void(const struct SoundFontStatus&)> SoundFontSettled;
    bool SetPitchRange(int low, int high);

    // Vertices > Step Through (S while the picture has the focus): the teaching overlay over the
    // picture, on a copy of the state; null while it is not up.
    void StartStepThrough();
    class StepThroughOverlay* StepThrough() const;

    // The menu actions, for the tests.
    QMenu* FileMenu;
    QAction* OpenAction;
    // Shown only while there is an exploration from an earlier session to recover, with its time.
    QAction* RecoverAction;
    QAction* SaveAction;
    QAction* SaveAsAction;
    QAction* SavePictureAction;
    QAction* ExportRowAction;
    QAction* ExportMovieAction;
    QAction* ExportPictureMidiAction;
    QAction* ExportPictureSoundAction;
    QAction* RenderPosterAction;
    QMenu* BandsMenu;
    QAction* QuitAction;
    QAction* StopAction;
    QAction* UndoVertexAction;
    QAction* StepThroughAction;
    QMenu* VerticesMenu;
    QMenu* OutputMenu;
    QMenu* VolumeMenu;
    QMenu* ScaleMenu;
    QMenu* KeyMenu;
    QMenu* RepeatsMenu;
    QMenu* RuleMenu;
    QAction* ShowVerticesAction;
    QAction* LivePreviewAction;
    // View > the schemes by vertex, in the order of VertexSchemes; Vertices > Vertex Colours...
    std::vector<QAction*> VertexSchemeActions;
    QAction* VertexColoursAction;
    QAction* ShortcutsAction;
    QAction* AboutAction;
    QMenu* RecentMenu;
    // Keeps the state for recovery every ExplorationRecovery::Interval() while it changes.
    QTimer* RecoveryTimer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateFileMenu();
    void CreateVerticesMenu();
    void CreateStepThrough();
    void CreateViewMenu();
    void CreateSoundMenu();
    void CreateHelpMenu();
    void FillRecentMenu();
    void ShowRecoverAction();
    QString AskFor(FileQuestion question);
    void AskForPitchRange();
    void AskForVertexColours();

    TForm1* form_;
    std::unique_ptr<ExplorationDocument> document_;
    QPointer<class StepThroughOverlay> stepThrough_;
    std::unique_ptr<class PosterRender> posterRun_;
    // A poster's render has ended: written (a note names the file), failed (a box) or cancelled.
    void PosterFinished(int outcome, const QString& error, const QString& path);
};
