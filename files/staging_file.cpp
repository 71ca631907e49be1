/*
 * Makes the file an output is written to before it replaces its target. It prefers an O_TMPFILE
 * file with no name and otherwise uses a hidden named file whose name carries the process id.
 * CreateStagingFile fills a StagingFile, PutStagingFileInPlace gives an unnamed one a temporary
 * name and renames it over the target, and DiscardStagingFile undoes either kind. Names it links
 * are registered with RemoveOnSignal and are forgotten once renamed or removed. Each creation
 * first runs RemoveStaleTemporaries on the folder.
 */
#include "staging_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "output_target.h"
#include "removal_on_signal.h"

namespace {

namespace fs = std::filesystem;

std::string OurPrefix()
{
    // For process 1234 this gives ".cge-1234-", the same shape that RemoveStaleTemporaries parses.
    return TemporaryNamePrefix + std::to_string(::getpid()) + "-";
}

std::string ProcSelfPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// A name in `folder` for the unnamed file, made in one step (linkat fails on an existing name).
bool LinkUnderTemporaryName(int fd, const std::string& folder, std::string& path)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 random{std::random_device{}()};
    // sizeof Letters counts the terminating zero, so the last valid index is sizeof - 2, which is
    // 61 for the 62 letters.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = OurPrefix();
        for (int i = 0; i < 6; ++i)
            name += Letters[letter(random)];
        path = (fs::path(folder) / name).string();
        // Held from before the link until RemoveOnSignal has armed the path, so no signal can
        // arrive while the name exists but is not yet remembered.
        SignalsHeldOff heldOff;
        // AT_SYMLINK_FOLLOW makes linkat link the open file that the /proc entry points to, not
        // the entry itself.
        if (::linkat(AT_FDCWD, ProcSelfPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            RemoveOnSignal(path);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    // All 100 random names were taken, so the caller reports EEXIST.
    errno = EEXIST;
    return false;
}

}  // namespace

bool CreateStagingFile(const std::string& folder, StagingFile& file, std::string& error)
{
    // Reusing a StagingFile first releases whatever it held before.
    DiscardStagingFile(file);
    RemoveStaleTemporaries(folder);
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // EOPNOTSUPP, EISDIR and EINVAL mean that O_TMPFILE is not available here, so they fall
    // through to a named file; any other error ends the call.
    if (fd >= 0) {
        // Named through /proc for the writers that take a name, and linked from there at the end.
        if (::access(ProcSelfPath(fd).c_str(), W_OK) == 0) {
            file.Fd = fd;
            file.Path = ProcSelfPath(fd);
            file.Unnamed = true;
            return true;
        }
        ::close(fd);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = std::strerror(errno);
        return false;
    }
    // A file system without unnamed files (or no /proc): a hidden name of ours.
    file.Path = CreateTemporaryFile(folder, OurPrefix(), error);
    if (file.Path.empty())
        return false;
    // O_NOFOLLOW refuses to open the name if it is a symbolic link.
    file.Fd = ::open(file.Path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (file.Fd < 0) {
        error = std::strerror(errno);
        DiscardStagingFile(file);
        return false;
    }
    return true;
}

bool PutStagingFileInPlace(StagingFile& file, const std::string& folder, const std::string& target, std::string& error)
{
    // A file that already has a name keeps its path; an unnamed one gets its linked name in
    // `named`.
    std::string named = file.Path;
    if (file.Unnamed && !LinkUnderTemporaryName(file.Fd, folder, named)) {
        error = std::strerror(errno);
        DiscardStagingFile(file);
        return false;
    }
    file.Path = named;
    // From here on the file has a name, so a failed rename leads DiscardStagingFile to unlink it.
    file.Unnamed = false;
    if (std::rename(named.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        DiscardStagingFile(file);
        return false;
    }
    // The name now belongs to the target, so a later signal must not remove it.
    ForgetOnSignal(named);
    ::close(file.Fd);
    file = StagingFile();
    return true;
}

void DiscardStagingFile(StagingFile& file)
{
    // An unnamed file disappears when its descriptor closes, so it needs only the close below.
    if (!file.Unnamed && !file.Path.empty()) {
        ::unlink(file.Path.c_str());
        ForgetOnSignal(file.Path);
    }
    if (file.Fd >= 0)
        ::close(file.Fd);
    file = StagingFile();
}

void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const std::string prefix = TemporaryNamePrefix;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // .cge-PID-XXXXXX
        const std::size_t dash = name.find('-', prefix.size());
        // Needs the prefix, at least one digit, a '-' and six more characters: in ".cge-42-abcdef"
        // dash is 7, so the size must be 14.
        if (dash == std::string::npos || dash == prefix.size() || name.size() != dash + 7)
            continue;
        long pid = 0;
        bool digits = true;
        for (std::size_t i = prefix.size(); i < dash && digits; ++i) {
            // The check before each digit keeps the value below 1e9, so a long digit string cannot
            // overflow pid.
            digits = name[i] >= '0' && name[i] <= '9' && pid < 100000000;
            pid = pid * 10 + (name[i] - '0');
        }
        // Only a pid for which kill reports ESRCH counts as gone; this process, a live process, or
        // one that cannot be signalled (EPERM) keeps its files.
        if (!digits || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat status {};
        // Removes only regular files, never symlinks, whose contents have not changed for ten
        // minutes.
        if (::fstatat(::dirfd(listing), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
            now - status.st_mtime < 10 * 60)
            continue;
        ::unlinkat(::dirfd(listing), name.c_str(), 0);
    }
    ::closedir(listing);
}
