#include "exploration_recovery.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFileInfo>

#include "atomic_output.h"

namespace {

const QString FolderName = QStringLiteral("chaosgame-explorer");
const QString FileName = QStringLiteral("recovery.cge");

}  // namespace

ExplorationRecovery::ExplorationRecovery(const Exploration& atStart) : kept_(atStart) {}

QString ExplorationRecovery::FilePath()
{
    // The XDG base directory rules: a relative path in the variable is to be ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QLatin1Char('/') + FolderName + QLatin1Char('/') + FileName;
}

std::chrono::milliseconds ExplorationRecovery::Interval()
{
    bool ok = false;
    const int milliseconds = qEnvironmentVariableIntValue("CGE_RECOVERY_INTERVAL_MS", &ok);
    return ok && milliseconds > 0 ? std::chrono::milliseconds(milliseconds) : RecoveryInterval;
}

bool ExplorationRecovery::KeepIfChanged(const Exploration& current, std::string& error)
{
    if (current == kept_)
        return true;
    const std::filesystem::path path = FilePath().toStdString();
    std::error_code made;
    std::filesystem::create_directories(path.parent_path(), made);
    // A folder that cannot be made shows in the write's own error.
    if (!WriteWhole(path.string(), WriteExploration(current), error))
        return false;
    kept_ = current;
    ours_ = true;
    return true;
}

void ExplorationRecovery::Settled(const Exploration& current)
{
    kept_ = current;
    if (ours_)
        std::remove(FilePath().toStdString().c_str());
    ours_ = false;
}

void ExplorationRecovery::Recovered(const Exploration& recovered)
{
    kept_ = recovered;
    ours_ = true;
}

std::optional<QDateTime> ExplorationRecovery::Offered() const
{
    const QFileInfo file(FilePath());
    if (ours_ || !file.isFile())
        return std::nullopt;
    return file.lastModified();
}
