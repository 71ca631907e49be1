/*
 * Keeps the recent-file list and the last folder in QSettings under two keys. Every call reads or
 * writes the settings afresh, so the class holds no state and all its instances share one list.
 */
#include "recent_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString FilesKey = QStringLiteral("files/recent");
const QString FolderKey = QStringLiteral("files/lastFolder");

}  // namespace

QStringList RecentFiles::Files() const
{
    return QSettings().value(FilesKey).toStringList();
}

void RecentFiles::Add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = Files();
    // Removing before prepending keeps at most one entry per absolute path. Remove, by contrast,
    // matches the path exactly as it is given.
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > Capacity)
        files.removeLast();
    QSettings settings;
    settings.setValue(FilesKey, files);
    settings.setValue(FolderKey, QFileInfo(absolute).absolutePath());
}

void RecentFiles::Remove(const QString& path)
{
    QStringList files = Files();
    files.removeAll(path);
    QSettings().setValue(FilesKey, files);
}

void RecentFiles::Clear()
{
    QSettings().remove(FilesKey);
}

QString RecentFiles::LastFolder() const
{
    const QString folder = QSettings().value(FolderKey).toString();
    // A stored folder that is empty or is no longer a directory falls back to the home folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}
