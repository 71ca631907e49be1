// The keyboard keeps working: the menus' shortcuts reach their items whichever control has the
// focus, and after every dialog, message box and progress box the focus is back where it was, so
// that the next key press is heard.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "chaos_model.h"
#include "main_window.h"
#include "scratch_folder.h"
#include "window_fixture.h"

namespace {

// Answers the modal windows the program opens, one answer each, in order. A progress box is left
// alone: it closes by itself.
class ModalAnswers {
public:
    using Answer = std::function<void(QWidget* modal)>;

    // Polling starts at construction, so the answerer must exist before the key press that opens
    // the first modal window, since the timer fires inside that window's nested event loop.
    explicit ModalAnswers(std::deque<Answer> answers) : answers_(std::move(answers)) { Look(); }
    // True once every answer has been taken from the queue; the last box may still be open, which
    // is why callers also wait for no active modal widget.
    bool AllGiven() const { return answers_.empty(); }

private:
    // Checks the active modal widget every 20 ms. The box answered last is skipped until another
    // takes its place: after the error box over the pitch range dialog gets its Ok, the dialog is
    // active again and, differing from the last answered box, gets the next answer.
    void Look()
    {
        // The timer's context is looking_, so destroying the answerer drops the pending check and
        // the lambda never runs on a destroyed object.
        QTimer::singleShot(20, &looking_, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // With an empty queue this branch keeps polling until the answerer is destroyed.
            if (!modal || modal == answered_ || answers_.empty() || qobject_cast<QProgressDialog*>(modal)) {
                Look();
                return;
            }
            // Remembered before the answer runs, so a box that is still active while it closes is
            // not answered twice.
            answered_ = modal;
            Answer answer = std::move(answers_.front());
            answers_.pop_front();
            // An answer may open the next box and wait in it: the next look is due before.
            if (!answers_.empty())
                Look();
            answer(modal);
        });
    }

    std::deque<Answer> answers_;
    // QPointer turns null when the answered box is deleted, so a later box at the same address is
    // not taken for it.
    QPointer<QWidget> answered_;
    QObject looking_;
};

void Reject(QWidget* modal)
{
    // Assumes the modal widget is a QDialog; the dialog closes with a rejected result, as Cancel
    // would close it.
    static_cast<QDialog*>(modal)->reject();
}

void PressOk(QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    // A failed assertion returns from this function, so nothing is clicked on a box that is not a
    // message box.
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Ok)->click();
}

// The name typed into the dialog's name box and its Save or Open button pressed.
void ChooseFileIn(QFileDialog* dialog, const QString& path)
{
    // The name box is found by object name among the dialog's own child widgets; if there is none,
    // the assertion stops here.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    // accept is virtual, so the file dialog's own accept runs and takes the typed name.
    static_cast<QDialog*>(dialog)->accept();
}

ModalAnswers::Answer ChooseFile(const QString& path)
{
    // path is copied into the answer, which runs later inside the dialog's event loop.
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ChooseFileIn(dialog, path);
    };
}

void AcceptInput(QWidget* modal)
{
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // Accepts whatever value the input dialog already shows.
    dialog->accept();
}

class WindowKeysTest : public test_support::ScratchFolderTest {
protected:
    void SetUp() override
    {
        // The scratch folder comes first, since Path and the files the cases write use dir_.
        ScratchFolderTest::SetUp();
        // Cleared before the window is built so that settings stored by an earlier test cannot
        // shape it; TearDown clears them again after the window is gone.
        QSettings().clear();
        window = std::make_unique<TMainWindow>(program_.Sound());
        form = window->Form();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        // The window goes before the settings are cleared and before program_'s sound system.
        window.reset();
        QSettings().clear();
        ScratchFolderTest::TearDown();
    }

public:
    // Joins the scratch folder and a file name, as the text paths the dialogs take.
    QString Path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }

protected:
    // A key pressed as the user presses it: to the window that has the keyboard, if any.
    bool PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // Sending to the focus window rather than a widget lets the key pass through the
        // application's shortcut handling first, as a real key press does; false lets the caller
        // report that no window has the keyboard.
        QWindow* target = QGuiApplication::focusWindow();
        if (!target)
            return false;
        QTest::keyClick(target, key, modifiers);
        return true;
    }

    // Declared before window, so it is destroyed after it and the window never outlives the sound
    // system it was given.
    ProgramAtLoad program_;
    std::unique_ptr<TMainWindow> window;
    TForm1* form = nullptr;
};

TEST_F(WindowKeysTest, MenuShortcutsWinOverTheEditBoxesOwnBindings)
{
    int rowsAsked = 0;
    // Each time Export Row asks for a row the count grows; the window gets -1 back.
    window->AskForRow = [&rowsAsked](int) {
        ++rowsAsked;
        return -1;
    };
    for (TEdit* box :
         {form->EditFrom, form->EditStep, form->EditColorScale, form->EditMIDIDelay, form->EditInstrument}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Puts one vertex in place; the Ctrl+Z below removes it, so each box starts from exactly
        // one vertex.
        QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
        ASSERT_EQ(form->Core().Model().VertexCount, 1);
        box->setFocus();
        box->selectAll();
        // Typing over the selection leaves "7", so an undo by the box itself would show as the
        // text changing back.
        QTest::keyClicks(box, "7");  // something for the box's own undo to take back
        ASSERT_TRUE(box->hasFocus());

        ASSERT_TRUE(PressKey(Qt::Key_Z, Qt::ControlModifier));
        EXPECT_EQ(form->Core().Model().VertexCount, 0) << "Ctrl+Z did not undo the vertex";
        EXPECT_EQ(box->text(), "7") << "the box undid its typing";
        const int asked = rowsAsked;
        ASSERT_TRUE(PressKey(Qt::Key_E, Qt::ControlModifier));
        EXPECT_EQ(rowsAsked, asked + 1) << "Ctrl+E did not reach Export Row";
        // Keys that no menu item owns still edit.
        ASSERT_TRUE(PressKey(Qt::Key_A, Qt::ControlModifier));
        // Ctrl+A, which no menu item owns, selects the whole text in the box.
        EXPECT_EQ(box->selectedText(), box->text());
        box->clearFocus();
    }
}

// A menu item reached from the keyboard: its shortcut, or Alt and the menu's letter, then the
// item's letter in the menu.
struct Keys {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    // Key_unknown means the first key reaches the item directly; otherwise it opens a menu and
    // this letter is pressed there, as Alt+H then A for Help, About.
    Qt::Key InMenu = Qt::Key_unknown;
};

struct FocusCase {
    const char* Name;
    Keys Press;
    // Built from the running test, so file paths can lie in its scratch folder.
    std::function<std::deque<ModalAnswers::Answer>(WindowKeysTest&)> Answers;
};

}  // namespace

namespace {

TEST_F(WindowKeysTest, AfterEveryDialogAndBoxTheFocusIsBackAndTheShortcutsWork)
{
    // The triangle gives three vertices, so every case's Ctrl+Z has one to undo; each case clicks
    // one back afterwards.
    window->VerticesMenu->findChild<QAction*>("triangle")->trigger();
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // case opens it.
    std::ofstream(dir_ / "bad.cge") << "hello";
    const QString row = Path("row.wav");
    const QString movie = Path("sweep.gif");
    // Clicks Ok in the button box of a dialog built with one, such as the movie and pitch range
    // dialogs.
    const auto dialogOk = [](QWidget* modal) {
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
    const std::vector<FocusCase> cases = {
        {"Open Exploration, cancelled",
         {Qt::Key_O, Qt::ControlModifier},
         [](auto&) { return std::deque<ModalAnswers::Answer>{Reject}; }},
        {"Open Exploration, a bad file and its error box",
         {Qt::Key_O, Qt::ControlModifier},
         [](WindowKeysTest& t) {
             return std::deque<ModalAnswers::Answer>{ChooseFile(t.Path("bad.cge")), PressOk};
         }},
        {"Save Exploration As",
         {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
         [](WindowKeysTest& t) { return std::deque<ModalAnswers::Answer>{ChooseFile(t.Path("saved.cge"))}; }},
        {"Save Picture, cancelled",
         {Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier},
         [](auto&) { return std::deque<ModalAnswers::Answer>{Reject}; }},
        {"Export Row to WAV: the row, the file, the progress",
         {Qt::Key_E, Qt::ControlModifier},
         [row](auto&) {
             // The input dialog's row is accepted as shown, then the file dialog gets the path;
             // the progress box that follows is left to close by itself.
             return std::deque<ModalAnswers::Answer>{AcceptInput, ChooseFile(row)};
         }},
        {"Export Row, cancelled at the row",
         {Qt::Key_E, Qt::ControlModifier},
         [](auto&) { return std::deque<ModalAnswers::Answer>{Reject}; }},
        {"Export Sweep Movie: the dialog and the progress",
         {Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier},
         [movie, dialogOk](auto&) {
             return std::deque<ModalAnswers::Answer>{[movie, dialogOk](QWidget* modal) {
                 modal->findChild<QLineEdit*>()->setText(movie);
                 dialogOk(modal);
             }};
         }},
        {"Export Sweep Movie, a bad file's error box, then cancelled",
         {Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier},
         [](auto&) {
             return std::deque<ModalAnswers::Answer>{
                 [](QWidget* modal) {
                     modal->findChild<QLineEdit*>()->setText(QStringLiteral("/tmp/sweep.avi"));
                     modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                 },
                 PressOk, Reject};
         }},
        {"Help, Keyboard and Sound", {Qt::Key_F1}, [](auto&) { return std::deque<ModalAnswers::Answer>{PressOk}; }},
        {"Help, About",
         {Qt::Key_H, Qt::AltModifier, Qt::Key_A},
         [](auto&) { return std::deque<ModalAnswers::Answer>{PressOk}; }},
        {"Sound, SoundFont, cancelled",
         {Qt::Key_S, Qt::AltModifier, Qt::Key_F},
         [](auto&) { return std::deque<ModalAnswers::Answer>{Reject}; }},
        {"Sound, Pitch Range, cancelled",
         {Qt::Key_S, Qt::AltModifier, Qt::Key_R},
         [](auto&) { return std::deque<ModalAnswers::Answer>{Reject}; }},
        {"Sound, Pitch Range, a bad range and its error box",
         {Qt::Key_S, Qt::AltModifier, Qt::Key_R},
         [dialogOk](auto&) {
             return std::deque<ModalAnswers::Answer>{[dialogOk](QWidget* modal) {
                                                         // Every spin box set to the same value gives the
                                                         // range this case treats as bad.
                                                         for (QSpinBox* box : modal->findChildren<QSpinBox*>())
                                                             box->setValue(60);
                                                         dialogOk(modal);
                                                     },
                                                     // The refused range keeps the dialog open.
                                                     PressOk, Reject};
         }},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with the keyboard in the window, whatever the last one left.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The focus starts on a known control so the check after the dialogs can tell whether it
        // came back there.
        form->TrackBarStep->setFocus();
        ASSERT_TRUE(form->TrackBarStep->hasFocus());
        // Created before the key press, since the press may not return until the first modal
        // window closes.
        ModalAnswers answers(c.Answers(*this));
        ASSERT_TRUE(PressKey(c.Press.Key, c.Press.Modifiers));
        if (c.Press.InMenu != Qt::Key_unknown) {
            // Alt and the menu letter only open the menu; the popup must be up before the item's
            // letter is sent to it.
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
            QTest::keyClick(QApplication::activePopupWidget(), c.Press.InMenu);
        }
        // Waits both for the answers and for every modal window, the progress box included, to be
        // gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.AllGiven() && !QApplication::activeModalWidget(); }, 20000));
        // Lets pending activation and focus changes from the closed windows arrive before they are
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        EXPECT_EQ(QApplication::focusWidget(), form->TrackBarStep);
        const int before = form->Core().Model().VertexCount;
        if (PressKey(Qt::Key_Z, Qt::ControlModifier))
            EXPECT_EQ(form->Core().Model().VertexCount, before - 1) << "Ctrl+Z is not heard";
        else
            ADD_FAILURE() << "no window has the keyboard";
        // Puts back the vertex just undone, so the count is three again at the start of each case.
        QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(200, 200));
    }
    // These files come only from the export cases that chose a file, so their presence shows those
    // exports finished.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "row.wav"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "sweep.gif"));
}

}  // namespace
