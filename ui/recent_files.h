#pragma once
// The files the user opened or saved last, newest first, and the folder a file dialog starts in;
// both kept between runs. The unsaved exploration is kept apart (exploration_recovery.h).

#include <QString>
#include <QStringList>

class RecentFiles {
public:
    static constexpr int Capacity = 8;

    QStringList Files() const;
    // Puts `path` first, dropping an older entry of it and the oldest beyond the capacity.
    void Add(const QString& path);
    void Remove(const QString& path);
    void Clear();

    QString LastFolder() const;
};
