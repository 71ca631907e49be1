// The window's side of Vertices > Step Through: the menu item, the S key on the picture, and the
// overlay's note and announcements.

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include "main_window.h"
#include "note_voice.h"
#include "step_through_overlay.h"

namespace {

// How long a step's note sounds.
constexpr int StepNoteMs = 150;

}  // namespace

void TMainWindow::CreateStepThrough()
{
    StepThroughAction = VerticesMenu->addAction(tr("&Step Through"), this, [this] { StartStepThrough(); });
    StepThroughAction->setShortcut(QKeySequence(Qt::Key_S));
    // S only while the picture has the keyboard: typed into a box it is a letter.
    StepThroughAction->setShortcutContext(Qt::WidgetShortcut);
    auto* key = new QShortcut(QKeySequence(Qt::Key_S), form_->PaintBox1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(key, &QShortcut::activated, this, [this] { StartStepThrough(); });
}

StepThroughOverlay* TMainWindow::StepThrough() const
{
    return stepThrough_.data();
}

void TMainWindow::StartStepThrough()
{
    if (stepThrough_) {
        stepThrough_->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    Explorer& core = form_->Core();
    StepThroughOverlay::Hooks hooks;
    hooks.Announce = [this](const QString& message) { form_->Announce(message); };
    hooks.Sound = [this](std::int32_t vertex) {
        Explorer& explorer = form_->Core();
        const std::int32_t note = StepThroughOverlay::VertexNote(explorer.Sound().Pitch, vertex);
        SendNoteOn(explorer.Voice(), note);
        QTimer::singleShot(StepNoteMs, this, [this, note] { SendNoteOff(form_->Core().Voice(), note); });
    };
    hooks.Left = [this] { form_->PaintBox1->setFocus(Qt::OtherFocusReason); };
    stepThrough_ = new StepThroughOverlay(form_->PaintBox1, core.Model(), core.Generator(), std::move(hooks));
    // The overlay walks a copy of the state it started from: a Run, a Reset or a new vertex would
    // leave it walking a picture that is no longer there.
    form_->PaintBox1->OnDrawn = [this] {
        if (stepThrough_ && stepThrough_->isVisible()) {
            stepThrough_->Close();
            form_->Announce(tr("Step through ended: the picture has changed"));
        }
    };
    stepThrough_->show();
    stepThrough_->setFocus(Qt::ShortcutFocusReason);
    form_->Announce(tr("Step through: Right or Space for a step, Shift for ten, P to play, Escape to leave"));
}
