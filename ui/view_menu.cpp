// The View menu: how the picture is shown, never what it holds. The choices are remembered between
// runs.

#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include "main_window.h"

namespace {

const QString ShowVerticesKey = QStringLiteral("view/showVertices");

}  // namespace

void TMainWindow::CreateViewMenu()
{
    // Alt+V is the Vertices menu's.
    QMenu* view = menuBar()->addMenu(tr("Vie&w"));
    ShowVerticesAction = view->addAction(tr("Show &Vertices"));
    ShowVerticesAction->setCheckable(true);
    ShowVerticesAction->setChecked(QSettings().value(ShowVerticesKey, false).toBool());
    form_->PaintBox1->ShowVertexRings(ShowVerticesAction->isChecked());
    connect(ShowVerticesAction, &QAction::toggled, this, [this](bool shown) {
        form_->PaintBox1->ShowVertexRings(shown);
        QSettings().setValue(ShowVerticesKey, shown);
    });
}
