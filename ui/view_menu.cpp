// The View menu: how the picture is shown, never what it holds. The choices are remembered between
// runs.

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include "main_window.h"
#include "picture_painter.h"

namespace {

const QString ShowVerticesKey = QStringLiteral("view/showVertices");
const QString LivePreviewKey = QStringLiteral("view/livePreview");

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

    LivePreviewAction = view->addAction(tr("&Live Preview"));
    LivePreviewAction->setCheckable(true);
    LivePreviewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    LivePreviewAction->setChecked(QSettings().value(LivePreviewKey, false).toBool());
    form_->SetLivePreview(LivePreviewAction->isChecked());
    connect(LivePreviewAction, &QAction::toggled, this, [this](bool on) {
        form_->SetLivePreview(on);
        QSettings().setValue(LivePreviewKey, on);
    });

    // The schemes that colour each hit by its vertex sit beside the colour radio group's eleven:
    // choosing one here leaves the group with no selection, clicking an item there returns to it.
    view->addSeparator();
    auto* schemes = new QActionGroup(view);
    schemes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (std::size_t i = 0; i < VertexSchemes.size(); ++i) {
        const std::string_view key = VertexSchemes[i].Key;
        const QString caption = i == 0 ? tr("Colour &by Vertex") : tr("Colour by Vertex, L&inear");
        QAction* action = view->addAction(caption);
        action->setCheckable(true);
        action->setObjectName(QString::fromUtf8(key.data(), qsizetype(key.size())));
        action->setToolTip(QString::fromUtf8(key.data(), qsizetype(key.size())));
        schemes->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, item = SchemeCount + std::int32_t(i)] { form_->ChooseColorItem(item); });
        VertexSchemeActions.push_back(action);
    }
    // The check follows the colour item chosen, however it was chosen.
    connect(view, &QMenu::aboutToShow, this, [this] {
        for (std::size_t i = 0; i < VertexSchemeActions.size(); ++i)
            VertexSchemeActions[i]->setChecked(form_->Core().View().ColorItem == SchemeCount + std::int32_t(i));
    });
}
