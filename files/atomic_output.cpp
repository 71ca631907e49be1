#include "atomic_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "printable_text.h"
#include "removal_on_signal.h"

namespace {

namespace fs = std::filesystem;

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Copies the whole file at `path` to `fd`; false with errno set.
bool CopyInto(const std::string& path, int fd)
{
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(fd, buffer, std::size_t(n))) {
            ok = false;
            break;
        }
    }
    const int savedErrno = errno;
    close(in);
    errno = savedErrno;
    return ok;
}

bool SyncFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    const int savedErrno = errno;
    close(fd);
    errno = savedErrno;
    return ok;
}

std::string FolderOf(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

const char* KindName(OutputKind kind)
{
    switch (kind) {
    case OutputKind::File:
        return "a file";
    case OutputKind::Stream:
        return "a stream";
    case OutputKind::StandardOutput:
        return "standard output";
    case OutputKind::Refused:
        break;
    }
    return "something that cannot be written";
}

}  // namespace

AtomicOutput::AtomicOutput(OutputTarget target) : target_(std::move(target)) {}

AtomicOutput::~AtomicOutput()
{
    Abandon();
}

std::string AtomicOutput::CannotWrite(const std::string& reason) const
{
    return "cannot write " + PrintableText(target_.Path, PrintablePathLimit) + ": " + reason;
}

bool AtomicOutput::Stage(std::string_view bytes, std::string& error)
{
    Abandon();
    if (target_.Kind != OutputKind::File) {
        bytes_.assign(bytes);
        stagedWhole_ = true;
        return true;
    }
    std::string path;
    if (!StageFile(path, error))
        return false;
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0 && WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    int savedErrno = errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        error = CannotWrite(std::strerror(savedErrno));
        Abandon();
        return false;
    }
    stagedWhole_ = true;
    return true;
}

bool AtomicOutput::StageFile(std::string& path, std::string& error)
{
    Abandon();
    std::string reason;
    if (target_.Kind == OutputKind::File) {
        // Beside the target, so that the rename stays on one file system; hidden, named after it.
        // Built piecewise: GCC 12 warns falsely (-Wrestrict) about "." + std::string.
        std::string prefix(".");
        prefix += fs::path(target_.Resolved).filename().string();
        prefix += '.';
        staged_ = CreateTemporaryFile(FolderOf(target_.Resolved), prefix, reason);
    } else if (target_.Kind != OutputKind::Refused) {
        staged_ = CreateTemporaryFile(ScratchFolder(), "chaosgame-output-", reason);
        if (staged_.empty())
            reason = "no scratch file in " + ScratchFolder() + ": " + reason;
    } else {
        reason = target_.Reason;
    }
    if (staged_.empty()) {
        error = CannotWrite(reason);
        return false;
    }
    path = staged_;
    return true;
}

bool AtomicOutput::Commit(std::string& error)
{
    if (!stagedWhole_ && staged_.empty()) {
        error = CannotWrite("nothing was produced");
        return false;
    }
    // Whatever took the target's place since the check is left alone.
    const OutputTarget now = ClassifyOutputTarget(target_.Path);
    if (now.Kind != target_.Kind || now.Resolved != target_.Resolved) {
        error = CannotWrite("it was " + std::string(KindName(target_.Kind)) + " but is now " +
                            (now.Kind == OutputKind::Refused ? now.Reason : KindName(now.Kind)));
        Abandon();
        return false;
    }
    const bool ok = target_.Kind == OutputKind::File ? Replace(error) : Stream(error);
    Abandon();
    return ok;
}

bool AtomicOutput::Replace(std::string& error)
{
    // Bytes staged whole were synced then; a file another writer filled is synced now.
    if (!stagedWhole_) {
        if (!SyncFile(staged_)) {
            error = CannotWrite(std::strerror(errno));
            return false;
        }
    }
    if (std::rename(staged_.c_str(), target_.Resolved.c_str()) != 0) {
        error = CannotWrite(std::strerror(errno));
        return false;
    }
    ForgetOnSignal(staged_);
    staged_.clear();
    // The rename itself lasts once the folder is synced.
    if (const int folder = open(FolderOf(target_.Resolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool AtomicOutput::Stream(std::string& error)
{
    int fd = STDOUT_FILENO;
    if (target_.Kind == OutputKind::StandardOutput) {
        std::fflush(stdout);
    } else {
        fd = open(target_.Resolved.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = CannotWrite(std::strerror(errno));
            return false;
        }
    }
    bool ok = stagedWhole_ ? WriteAll(fd, bytes_.data(), bytes_.size()) : CopyInto(staged_, fd);
    int savedErrno = errno;
    if (fd != STDOUT_FILENO && close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok)
        error = CannotWrite(std::strerror(savedErrno));
    return ok;
}

void AtomicOutput::Abandon()
{
    if (!staged_.empty()) {
        unlink(staged_.c_str());
        ForgetOnSignal(staged_);
        staged_.clear();
    }
    bytes_.clear();
    bytes_.shrink_to_fit();
    stagedWhole_ = false;
}
