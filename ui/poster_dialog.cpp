/*
 * Builds the poster dialog and checks a poster order before any rendering. PosterSchemes keeps
 * only the colour and vertex schemes the poster painter accepts. PosterOrderProblem runs its
 * checks in a fixed order and returns the first problem: the request itself, then the memory it
 * needs, then the file path. AskForPosterOrder keeps a live memory estimate and the 16-bit box's
 * enabled state up to date through one update lambda. OK runs PosterOrderProblem and closes only
 * when that returns no text.
 */
#include "poster_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "color_schemes.h"
#include "error_box.h"
#include "focus_return.h"
#include "output_target.h"
#include "poster_memory.h"
#include "poster_painter.h"
#include "vertex_schemes.h"

namespace {

// Uses the view's explicit length, so the text needs no terminating zero.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Pairs the text shown in the combo box with the scheme key passed to the painter.
struct SchemeChoice {
    QString Caption;
    std::string Key;
};

// The schemes the poster painter takes, in the window's order, as the window names them.
std::vector<SchemeChoice> PosterSchemes()
{
    std::vector<SchemeChoice> schemes;
    // Colour schemes come first, each under its caption; a scheme is kept only when Refusal
    // returns no text.
    for (const ColorSchemeEntry& entry : ColorSchemes)
        if (PosterPainter::Refusal(std::string(entry.Key)).empty())
            schemes.push_back({Text(entry.Caption), std::string(entry.Key)});
    // Vertex schemes follow and are listed under their key, since no caption is used for them.
    for (const VertexSchemeEntry& entry : VertexSchemes)
        if (PosterPainter::Refusal(std::string(entry.Key)).empty())
            schemes.push_back({Text(entry.Key), std::string(entry.Key)});
    return schemes;
}

}  // namespace

QString PosterContentNote()
{
    return QObject::tr("The poster counts a Run of the sliders' range from a cleared picture, with the vertices, "
                       "generator and point as they are now.");
}

QString PosterOrderProblem(const PosterOrder& order, std::uint64_t memoryLimit)
{
    // The request's own problem is checked first, so a bad factor is reported before its memory is
    // worked out.
    if (const std::string problem = PosterRequestProblem(order.Request); !problem.empty())
        return Text(problem);
    // The side is the picture's side times the factor, so a factor of 4 gives four times the
    // picture's width.
    const std::int32_t side = PictureSize * order.Request.Factor;
    const std::string refusal =
        MemoryRefusal("A poster of " + std::to_string(side) + " x " + std::to_string(side),
                      PosterRequestBytes(order.Request), memoryLimit, "half the machine's memory");
    if (!refusal.empty())
        return Text(refusal);
    // An empty path gets its own sentence instead of whatever CheckOutputTarget would say about
    // it.
    if (order.Path.isEmpty())
        return QObject::tr("Choose the file the poster is written to");
    const OutputTarget target = CheckOutputTarget(QFile::encodeName(order.Path).toStdString(), Staging::NamedFile);
    if (target.Kind == OutputKind::Refused)
        return Text(target.Reason);
    // An empty string means the order can be rendered.
    return {};
}

std::optional<PosterOrder> AskForPosterOrder(QWidget* parent, const QString& folder, const std::string& scheme,
                                             std::uint64_t memoryLimit)
{
    const FocusReturn back;
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Render Poster"));
    dialog.setObjectName(QStringLiteral("PosterDialog"));
    dialog.setMinimumWidth(460);
    auto* form = new QFormLayout(&dialog);

    auto* note = new QLabel(PosterContentNote(), &dialog);
    note->setWordWrap(true);
    form->addRow(note);

    auto* size = new QComboBox(&dialog);
    size->setObjectName(QStringLiteral("PosterSize"));
    // Each item's data is the factor itself, which the order lambda reads back.
    for (const std::int32_t k : PosterFactors)
        size->addItem(QObject::tr("%1 x %1 (%2 times the picture)").arg(PictureSize * k).arg(k), k);
    size->setAccessibleName(QObject::tr("Poster size"));
    form->addRow(QObject::tr("&Size:"), size);

    auto* quality = new QSpinBox(&dialog);
    quality->setObjectName(QStringLiteral("PosterQuality"));
    quality->setRange(1, MostQuality);
    quality->setValue(1);
    quality->setSuffix(QObject::tr(" x 100,000 iterations per pass"));
    quality->setAccessibleName(QObject::tr("Quality"));
    form->addRow(QObject::tr("&Quality:"), quality);

    auto* schemes = new QComboBox(&dialog);
    schemes->setObjectName(QStringLiteral("PosterScheme"));
    for (const SchemeChoice& choice : PosterSchemes()) {
        schemes->addItem(choice.Caption, QString::fromStdString(choice.Key));
        // Selects the item matching the window's scheme; with no match the first item, selected by
        // the first addItem, stays current.
        if (choice.Key == scheme)
            schemes->setCurrentIndex(schemes->count() - 1);
    }
    schemes->setAccessibleName(QObject::tr("Colour scheme"));
    form->addRow(QObject::tr("Colour s&cheme:"), schemes);

    auto* sixteen = new QCheckBox(QObject::tr("1&6 bits per channel"), &dialog);
    sixteen->setObjectName(QStringLiteral("PosterSixteenBits"));
    sixteen->setAccessibleName(QObject::tr("16 bits per channel"));
    sixteen->setToolTip(QObject::tr("The gray schemes only: 65,535 levels of gray instead of 255"));
    form->addRow(sixteen);

    auto* path = new QLineEdit(QDir(folder).filePath(QStringLiteral("poster.png")), &dialog);
    path->setObjectName(QStringLiteral("PosterFile"));
    path->setAccessibleName(QObject::tr("Poster file"));
    auto* browse = new QPushButton(QObject::tr("&Browse…"), &dialog);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(path);
    fileRow->addWidget(browse);
    // A row of two widgets takes no buddy of itself: the label names the file's box.
    auto* fileLabel = new QLabel(QObject::tr("&File:"), &dialog);
    fileLabel->setBuddy(path);
    form->addRow(fileLabel, fileRow);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const FocusReturn backToDialog;
        QString chosen = QFileDialog::getSaveFileName(&dialog, QObject::tr("Poster file"), path->text(),
                                                      QObject::tr("PNG pictures (*.png)"));
        // ".png" is added only when the chosen name has no suffix, so "poster" becomes
        // "poster.png" and "poster.jpg" is left alone.
        if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".png");
        if (!chosen.isEmpty())
            path->setText(chosen);
    });

    auto* memory = new QLabel(&dialog);
    memory->setObjectName(QStringLiteral("PosterMemory"));
    memory->setWordWrap(true);
    form->addRow(QObject::tr("Memory:"), memory);

    // Reads every widget afresh on each call, so the update, OK and the final result all see the
    // current form.
    const auto order = [&] {
        PosterRequest request;
        request.Factor = size->currentData().toInt();
        request.Quality = quality->value();
        request.Scheme = schemes->currentData().toString().toStdString();
        // A ticked box that is disabled counts as unticked, so 16 bits goes only to schemes that
        // accept it.
        request.SixteenBits = sixteen->isEnabled() && sixteen->isChecked();
        return PosterOrder{request, path->text()};
    };
    const auto update = [&] {
        const PosterRequest request = order().Request;
        // The box is enabled only when the painter accepts this scheme with 16 bits.
        sixteen->setEnabled(PosterPainter::Refusal(request.Scheme, true).empty());
        // order() is called again after setEnabled, so the estimate already reflects the box's new
        // enabled state.
        const std::uint64_t needed = PosterRequestBytes(order().Request);
        memory->setText(QObject::tr("%1 needed; the limit is %2, half the machine's memory")
                            .arg(Text(MemorySizeText(needed)), Text(MemorySizeText(memoryLimit))));
    };
    QObject::connect(size, &QComboBox::currentIndexChanged, &dialog, update);
    QObject::connect(schemes, &QComboBox::currentIndexChanged, &dialog, update);
    QObject::connect(sixteen, &QCheckBox::toggled, &dialog, update);
    // Runs once before the dialog shows, so the memory label and the 16-bit box start out matching
    // the initial choices.
    update();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QObject::tr("&Render"));
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A poster that cannot be made is said at once, and the dialog stays.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // A problem is shown and the dialog stays open for the user to change the order.
        if (const QString problem = PosterOrderProblem(order(), memoryLimit); !problem.isEmpty()) {
            ShowException(problem);
            return;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The order is read from the widgets, which still exist after exec() returns.
    return order();
}
