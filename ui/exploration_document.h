#pragma once
// The exploration as a document: the file Save writes to, the files opened and saved last, and the
// copy kept for recovery. Reading and writing happen here; the window shows what went wrong.

#include <memory>

#include <QByteArray>
#include <QString>

#include "exploration.h"
#include "exploration_recovery.h"
#include "recent_files.h"

class ImageSink;

class ExplorationDocument {
public:
    // `atStart` is the state the window starts in, which needs no keeping.
    explicit ExplorationDocument(const Exploration& atStart);

    // The exploration file Save writes to; empty until one is saved or opened.
    QString CurrentPath() const { return currentPath_; }
    RecentFiles& Recent() { return recent_; }
    ExplorationRecovery& Recovery() { return recovery_; }

    // Reads an exploration, or a picture saved by the program, named as the file system spells
    // it (which need not be UTF-8). Null with `problem` (one sentence) when it cannot be opened; a
    // recent entry whose file is gone is dropped then.
    std::unique_ptr<Exploration> Read(const QByteArray& localPath, QString& problem);
    // The state read from `localPath` is now shown as `shown`: Save writes to it when it is an
    // exploration file with a name that leads back to it, and it heads the recent files.
    void Opened(const QByteArray& localPath, const Exploration& shown);
    // The same for the exploration kept for recovery: no file of the user's.
    std::unique_ptr<Exploration> ReadRecovery(QString& problem);
    void Recovered(const Exploration& shown);

    // Writes `state` to `path` whole or not at all; it becomes the current file. False with `error`.
    bool Save(const QString& path, const Exploration& state, QString& error);
    // Writes `picture` as a PNG holding `state`, which opens as it. False with `error`.
    bool SavePicture(const QString& path, const ImageSink& picture, const Exploration& state, QString& error);

private:
    QString currentPath_;
    RecentFiles recent_;
    ExplorationRecovery recovery_;
};
