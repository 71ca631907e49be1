/*
 * Keeps the exploration in one recovery file. kept_ holds the state that needs no keeping, and
 * writes run either on a background thread or at once. Every public step first calls Finish to
 * collect any write still running, and the flags ours_ and failed_ then decide whether the file is
 * rewritten, removed or offered.
 */
#include "exploration_recovery.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include <QDir>
#include <QFileInfo>

#include "atomic_output.h"

namespace {

const QString FolderName = QStringLiteral("chaosgame-explorer");
const QString FileName = QStringLiteral("recovery.cge");

// Writes the document for `exploration` to `path`, saying on standard error why it could not.
bool Write(const std::string& path, const Exploration& exploration)
{
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    // A folder that cannot be made shows in the write's own error.
    std::string error;
    if (WriteWhole(path, WriteExploration(exploration), error))
        return true;
    std::fprintf(stderr, "chaosgame-explorer: the exploration could not be kept for recovery: %s\n", error.c_str());
    return false;
}

}  // namespace

ExplorationRecovery::ExplorationRecovery(const Exploration& atStart) : kept_(atStart) {}

ExplorationRecovery::~ExplorationRecovery()
{
    Finish();
}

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
    // Zero, a negative number or text that is not a number gives RecoveryInterval: "500" gives
    // half a second, while "0" or "abc" give two minutes.
    return ok && milliseconds > 0 ? std::chrono::milliseconds(milliseconds) : RecoveryInterval;
}

bool ExplorationRecovery::Changed(const Exploration& current) const
{
    return failed_ || !(current == kept_);
}

void ExplorationRecovery::Finish()
{
    if (!writing_.valid())
        return;
    // A failed write leaves ours_ as it was; one success is enough for the file to count as this
    // session's.
    failed_ = !writing_.get();
    ours_ = ours_ || !failed_;
}

void ExplorationRecovery::KeepInBackground(const Exploration& current)
{
    // A write still running is not waited for: this tick is skipped, and a later one tries again.
    if (writing_.valid() && writing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    Finish();
    if (!Changed(current))
        return;
    // kept_ moves on before the write ends; if the write fails, failed_ makes the next keeping
    // write again.
    kept_ = current;
    failed_ = false;
    writing_ =
        std::async(std::launch::async, [path = FilePath().toStdString(),
                                        copy = std::make_unique<Exploration>(current)] { return Write(path, *copy); });
}

void ExplorationRecovery::KeepNow(const Exploration& current)
{
    Finish();
    if (!Changed(current))
        return;
    failed_ = !Write(FilePath().toStdString(), current);
    if (failed_)
        return;
    kept_ = current;
    ours_ = true;
}

void ExplorationRecovery::Settled(const Exploration& current)
{
    Finish();
    kept_ = current;
    failed_ = false;
    if (ours_)
        std::remove(FilePath().toStdString().c_str());
    ours_ = false;
}

void ExplorationRecovery::Recovered(const Exploration& recovered)
{
    Finish();
    kept_ = recovered;
    failed_ = false;
    ours_ = true;
}

std::optional<QDateTime> ExplorationRecovery::Offered()
{
    // Finish runs first, so a write that has just succeeded marks the file as ours and keeps it
    // off the offer.
    Finish();
    const QFileInfo file(FilePath());
    if (ours_ || !file.isFile())
        return std::nullopt;
    return file.lastModified();
}
