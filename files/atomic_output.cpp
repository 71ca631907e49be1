/*
 * An output either goes through a staging file that is renamed over the target, or, for a stream
 * or standard output, is held until the commit and then written out. Stage takes the whole
 * content: in memory for a stream, or in a synced file beside the target for a file. StageFile
 * instead hands out a path for another writer. Commit classifies the target again and refuses if
 * it has changed. It then runs Replace or Stream and calls Abandon in every case. The destructor
 * also calls Abandon, so an output that is never committed leaves no staging file behind.
 */
#include "atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "printable_text.h"
#include "removal_on_signal.h"

namespace {

namespace fs = std::filesystem;

// Short writes and EINTR are retried, advancing past the bytes already written. A size of 0
// returns true without calling write, and a failure returns false with errno from write.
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

// Copies the whole file open as `in` to `fd`; false with errno set.
bool CopyInto(int in, int fd)
{
    char buffer[1 << 16];
    bool ok = true;
    // pread with an explicit offset ignores the descriptor's file position, so the copy starts at
    // byte 0 even if a writer left the position at the end.
    for (off_t at = 0;;) {
        const ssize_t n = pread(in, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A read of 0 is end of file, which counts as success. A negative read fails and
            // leaves errno as read set it.
            ok = n == 0;
            break;
        }
        at += n;
        if (!WriteAll(fd, buffer, std::size_t(n))) {
            ok = false;
            break;
        }
    }
    return ok;
}

// The replacement takes what the old file had besides its content: permissions, owner and group
// where we may set them, and extended attributes, which hold the POSIX ACL
// (system.posix_acl_access) too. Whatever the file system or our rights refuse is left as made.
void TakeOverMetadata(const std::string& old, int fd)
{
    struct stat status {};
    // stat follows symbolic links, and a missing old file (a new name) or a non-regular one leaves
    // the replacement's metadata as made.
    if (stat(old.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    // Owner before mode: a change of owner clears the set-user-ID bits.
    if (fchown(fd, status.st_uid, status.st_gid) != 0)
        (void)!fchown(fd, uid_t(-1), status.st_gid);
    // The mask keeps the permission, set-ID and sticky bits; a refusal is ignored.
    fchmod(fd, status.st_mode & 07777);
    // The ACL after the mode, which would otherwise overwrite its mask.
    const ssize_t size = listxattr(old.c_str(), nullptr, 0);
    // A result of 0 means there are no attributes, and -1 means they cannot be listed; both skip
    // the copy.
    if (size <= 0)
        return;
    std::vector<char> names(std::size_t(size) + 1);
    // If attributes were added between the two calls, the buffer is too small, this call fails and
    // none are copied.
    const ssize_t listed = listxattr(old.c_str(), names.data(), names.size());
    if (listed <= 0)
        return;
    // The list holds names separated by NUL bytes, so each step moves past one name and its
    // terminator.
    for (const char* name = names.data(); name < names.data() + listed; name += std::strlen(name) + 1) {
        const ssize_t length = getxattr(old.c_str(), name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(std::size_t(length) + 1);
        const ssize_t got = getxattr(old.c_str(), name, value.data(), value.size());
        if (got >= 0)
            fsetxattr(fd, name, value.data(), std::size_t(got), 0);
    }
}

std::string FolderOf(const std::string& path)
{
    // A bare name such as "out.png" has an empty parent path, so the staging file goes in the
    // current folder.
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
    // Any earlier staging is discarded, so only the latest content can be committed.
    Abandon();
    if (target_.Kind != OutputKind::File) {
        // For a stream the bytes only wait in memory; nothing reaches the target before Commit.
        bytes_.assign(bytes);
        stagedWhole_ = true;
        return true;
    }
    std::string path;
    if (!StageFile(path, error))
        return false;
    // Syncing here lets Replace skip a second fsync when stagedWhole_ is set.
    if (!WriteAll(staged_.Fd, bytes.data(), bytes.size()) || fsync(staged_.Fd) != 0) {
        error = CannotWrite(std::strerror(errno));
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
        // Beside the target, so that the rename stays on one file system.
        CreateStagingFile(FolderOf(target_.Resolved), staged_, reason);
    } else if (target_.Kind != OutputKind::Refused) {
        if (!CreateStagingFile(ScratchFolder(), staged_, reason))
            reason = "no scratch file in " + ScratchFolder() + ": " + reason;
    } else {
        reason = target_.Reason;
    }
    // Success is judged by whether staged_ holds a descriptor. This also covers the Refused
    // branch, where no file is created.
    if (staged_.Fd < 0) {
        error = CannotWrite(reason);
        return false;
    }
    path = staged_.Path;
    return true;
}

bool AtomicOutput::Commit(std::string& error)
{
    // There must be either content from Stage or an open file from StageFile; otherwise there is
    // nothing to commit.
    if (!stagedWhole_ && staged_.Fd < 0) {
        error = CannotWrite("nothing was produced");
        return false;
    }
    // Whatever took the target's place since the check is left alone.
    const OutputTarget now = ClassifyOutputTarget(target_.Path);
    // Both kind and resolved path are compared. A symbolic link that now names another file keeps
    // the kind but changes Resolved.
    if (now.Kind != target_.Kind || now.Resolved != target_.Resolved) {
        error = CannotWrite("it was " + std::string(KindName(target_.Kind)) + " but is now " +
                            (now.Kind == OutputKind::Refused ? now.Reason : KindName(now.Kind)));
        Abandon();
        return false;
    }
    // Abandon runs after either branch: it removes the scratch file after streaming, and whatever
    // the rename left after Replace.
    const bool ok = target_.Kind == OutputKind::File ? Replace(error) : Stream(error);
    Abandon();
    return ok;
}

bool AtomicOutput::Replace(std::string& error)
{
    // Bytes staged whole were synced then; a file another writer filled is synced now.
    if (!stagedWhole_ && fsync(staged_.Fd) != 0) {
        error = CannotWrite(std::strerror(errno));
        return false;
    }
    // The metadata is set before the rename, so the file appears under the target's name already
    // carrying it.
    TakeOverMetadata(target_.Resolved, staged_.Fd);
    std::string reason;
    if (!PutStagingFileInPlace(staged_, FolderOf(target_.Resolved), target_.Resolved, reason)) {
        error = CannotWrite(reason);
        return false;
    }
    // The rename itself lasts once the folder is synced.
    if (const int folder = open(FolderOf(target_.Resolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        // A failure to sync the folder is ignored, because the content is already in place.
        fsync(folder);
        close(folder);
    }
    return true;
}

bool AtomicOutput::Stream(std::string& error)
{
    int fd = STDOUT_FILENO;
    if (target_.Kind == OutputKind::StandardOutput) {
        // Flushing first makes text already buffered by stdio come out before the content.
        std::fflush(stdout);
    } else {
        // There is no O_CREAT or O_TRUNC, so the stream must still exist. O_NOCTTY keeps a
        // terminal from becoming the controlling one.
        fd = open(target_.Resolved.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = CannotWrite(std::strerror(errno));
            return false;
        }
    }
    bool ok = stagedWhole_ ? WriteAll(fd, bytes_.data(), bytes_.size()) : CopyInto(staged_.Fd, fd);
    // errno is saved before close can overwrite it.
    int savedErrno = errno;
    // A close failure counts only when the writing itself succeeded, and standard output is never
    // closed.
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
    DiscardStagingFile(staged_);
    bytes_.clear();
    // shrink_to_fit releases the memory of large staged content, not just its length.
    bytes_.shrink_to_fit();
    stagedWhole_ = false;
}

bool WriteWhole(const std::string& path, std::string_view bytes, std::string& error)
{
    const OutputTarget target = CheckOutputTarget(path);
    // A refused target returns its own reason, and no AtomicOutput is made.
    if (target.Kind == OutputKind::Refused) {
        error = target.Reason;
        return false;
    }
    AtomicOutput output(target);
    // Commit runs only after a successful Stage. Whatever is left is removed when output is
    // destroyed on return.
    return output.Stage(bytes, error) && output.Commit(error);
}
