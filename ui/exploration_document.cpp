#include "exploration_document.h"

#include <QFile>
#include <QFileInfo>

#include "atomic_output.h"
#include "exploration_file.h"
#include "exploration_picture.h"

namespace {

const QString ExplorationExtension =
    QString::fromUtf8(ExplorationFileExtension.data(), qsizetype(ExplorationFileExtension.size()));

// The name of `path` as the file system spells it.
std::string LocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

}  // namespace

ExplorationDocument::ExplorationDocument(const Exploration& atStart) : recovery_(atStart) {}

std::unique_ptr<Exploration> ExplorationDocument::Read(const QByteArray& localPath, QString& problem)
{
    ExplorationReadResult read = LoadExplorationFile(localPath.toStdString());
    if (!read.Value) {
        problem = QString::fromStdString(read.Problem);
        const QString path = QFile::decodeName(localPath);
        if (QFile::encodeName(path) == localPath && !QFileInfo::exists(path))
            recent_.Remove(QFileInfo(path).absoluteFilePath());
    }
    return std::move(read.Value);
}

void ExplorationDocument::Opened(const QByteArray& localPath, const Exploration& shown)
{
    const QString path = QFile::decodeName(localPath);
    // A name that is not UTF-8 has no QString that leads back to it: such a file opens, but Save
    // asks for a name and the recent files leave it out, rather than write to another name. A
    // picture is opened as the exploration it holds; Save then asks for an exploration file.
    const bool named = QFile::encodeName(path) == localPath;
    currentPath_ = named && path.endsWith(ExplorationExtension, Qt::CaseInsensitive) ? path : QString();
    if (named)
        recent_.Add(path);
    recovery_.Settled(shown);
}

std::unique_ptr<Exploration> ExplorationDocument::ReadRecovery(QString& problem)
{
    ExplorationReadResult read = LoadExplorationFile(LocalPath(ExplorationRecovery::FilePath()));
    if (!read.Value)
        problem = QString::fromStdString(read.Problem);
    return std::move(read.Value);
}

void ExplorationDocument::Recovered(const Exploration& shown)
{
    // No file of the user's: Save asks for a name, and the recent files stay as they are.
    currentPath_.clear();
    recovery_.Recovered(shown);
}

bool ExplorationDocument::Save(const QString& path, const Exploration& state, QString& error)
{
    std::string why;
    if (!WriteWhole(LocalPath(path), WriteExploration(state), why)) {
        error = QString::fromStdString(why);
        return false;
    }
    currentPath_ = path;
    recent_.Add(path);
    recovery_.Settled(state);
    return true;
}

bool ExplorationDocument::SavePicture(const QString& path, const ImageSink& picture, const Exploration& state,
                                      QString& error)
{
    std::string why;
    const std::string bytes = PictureBytesWithExploration(picture, state);
    if (bytes.empty())
        why = "The picture could not be encoded as PNG";
    if (bytes.empty() || !WriteWhole(LocalPath(path), bytes, why)) {
        error = QString::fromStdString(why);
        return false;
    }
    recent_.Add(path);
    // The picture holds the exploration and opens as it.
    recovery_.Settled(state);
    return true;
}
