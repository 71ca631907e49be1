/*
 * Decides what an output path names before any work is done: ClassifyOutputTarget sorts it into
 * standard output, a file to be replaced, a stream to write through, or a refusal, and fills an
 * Identity so two paths naming the same file compare equal. CheckOutputTarget builds on that by
 * showing the folder or stream can be written, creating and discarding a probe staging file where
 * one is needed. ScratchFolder and ScratchFolderProblem find and test the folder for scratch
 * files, and CreateTemporaryFile makes uniquely named files there, registered for removal should a
 * signal end the process.
 */
#include "output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "printable_text.h"
#include "removal_on_signal.h"
#include "staging_file.h"

namespace {

namespace fs = std::filesystem;

// Kind keeps its default of Refused, and Resolved and Identity stay empty, so SameOutput never
// matches a refused target with anything.
OutputTarget Refused(const std::string& path, std::string reason)
{
    OutputTarget target;
    target.Path = path;
    target.Reason = std::move(reason);
    return target;
}

// A path as messages show it.
std::string Named(const std::string& path)
{
    // Paths are cut at PrintablePathLimit, not the shorter value limit, and their control bytes
    // are escaped like any other value's.
    return PrintableText(path, PrintablePathLimit);
}

std::string CannotWrite(const std::string& path, int error)
{
    return "cannot write " + Named(path) + ": " + std::strerror(error);
}

std::string Identity(const struct stat& status)
{
    // Device and inode numbers, such as "2049:131074": any two names that stat resolves to one
    // existing file give the same string.
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

std::string FolderOf(const std::string& path)
{
    // A bare name such as "out.png" has an empty parent_path, so "." stands for the current
    // folder.
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Follows symbolic links to what they finally name, which may not exist yet.
bool FollowLinks(const std::string& path, std::string& resolved, int& error)
{
    // Each step lstats the current name. A missing final name counts as success (ENOENT), so a new
    // file behind a dangling link resolves to where it would be created; any other lstat error
    // fails.
    resolved = path;
    // More than 40 links in a row ends with ELOOP, which also stops links that point at each
    // other.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (lstat(resolved.c_str(), &status) != 0) {
            error = errno;
            return error == ENOENT;
        }
        if (!S_ISLNK(status.st_mode))
            return true;
        char link[PATH_MAX];
        const ssize_t length = readlink(resolved.c_str(), link, sizeof link);
        // A length that fills the whole buffer may be a cut-off target, so it is refused as
        // ENAMETOOLONG rather than used.
        if (length < 0 || std::size_t(length) >= sizeof link) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const fs::path target(std::string(link, std::size_t(length)));
        // A relative target is read from the folder holding the link: "out/a.png" linking to
        // "../b.png" leads next to "out/../b.png".
        resolved = target.is_absolute() ? target.string() : (fs::path(resolved).parent_path() / target).string();
    }
    error = ELOOP;
    return false;
}

}  // namespace

OutputTarget ClassifyOutputTarget(const std::string& path)
{
    if (path.empty())
        return Refused(path, "the file name is empty");
    OutputTarget target;
    target.Path = path;
    // "-" is checked on the descriptor itself: F_GETFL fails on a closed descriptor, and one
    // opened read-only cannot take output.
    if (path == "-") {
        struct stat status {};
        const int flags = fcntl(STDOUT_FILENO, F_GETFL);
        if (flags < 0 || fstat(STDOUT_FILENO, &status) != 0)
            return Refused(path, "standard output is closed");
        if ((flags & O_ACCMODE) == O_RDONLY)
            return Refused(path, "standard output is not open for writing");
        target.Kind = OutputKind::StandardOutput;
        // With this Identity, another output given as /dev/stdout or as the file standard output
        // goes to is seen as the same destination.
        target.Identity = Identity(status);
        return target;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        // Only a missing name goes on; a permission or any other stat error refuses at once.
        if (errno != ENOENT)
            return Refused(path, CannotWrite(path, errno));
        // A new name, perhaps behind a symbolic link: it is the same file as another only when
        // it is spelled the same way in the same folder.
        int error = 0;
        if (!FollowLinks(path, target.Resolved, error))
            return Refused(path, CannotWrite(path, error));
        // The final component must be a real name, since the new file is created by that name
        // inside its folder.
        const fs::path name = fs::path(target.Resolved).filename();
        if (name.empty() || name == "." || name == "..")
            return Refused(path, Named(path) + " is not a file name");
        char folder[PATH_MAX];
        // The folder is canonicalised, not the file, because the file does not exist yet; the
        // canonical folder plus the name makes two spellings of the same new file agree.
        if (realpath(FolderOf(target.Resolved).c_str(), folder) == nullptr)
            return Refused(path, CannotWrite(path, errno));
        target.Kind = OutputKind::File;
        target.Identity = (fs::path(folder) / name).string();
        return target;
    }
    // stat followed the links, so this identifies what the path finally names.
    target.Identity = Identity(status);
    // /dev/stdout, or the file the shell sends standard output to: whatever else is printed
    // goes there too, so the output is written through it as for "-".
    if (struct stat output{}; fstat(STDOUT_FILENO, &output) == 0 && Identity(output) == target.Identity) {
        target.Kind = OutputKind::StandardOutput;
        return target;
    }
    if (S_ISREG(status.st_mode)) {
        // The file is replaced where it lies, so the links that lead to it must be readable as
        // names; /proc's links to open files are, unless they lead to something without one.
        int error = 0;
        struct stat found {};
        // Comparing the hand-resolved name's identity with stat's shows that the folder taken from
        // Resolved really holds this file, since that is where the replacement is made.
        if (!FollowLinks(path, target.Resolved, error))
            return Refused(path, CannotWrite(path, error));
        if (stat(target.Resolved.c_str(), &found) != 0 || Identity(found) != target.Identity) {
            return Refused(path, "cannot write " + Named(path) + ": cannot tell which folder holds the file it names");
        }
        target.Kind = OutputKind::File;
    } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
        // Opened by its own name: the system follows the links, even /proc's to open pipes.
        target.Resolved = path;
        target.Kind = OutputKind::Stream;
    } else if (S_ISDIR(status.st_mode)) {
        return Refused(path, Named(path) + " is a folder");
    } else if (S_ISSOCK(status.st_mode)) {
        return Refused(path, Named(path) + " is a socket");
    } else if (S_ISBLK(status.st_mode)) {
        return Refused(path, Named(path) + " is a block device");
    } else {
        return Refused(path, Named(path) + " is not a file");
    }
    return target;
}

OutputTarget CheckOutputTarget(const std::string& path, Staging staging)
{
    OutputTarget target = ClassifyOutputTarget(path);
    switch (target.Kind) {
    case OutputKind::Refused:
        return target;
    case OutputKind::File: {
        std::string error;
        StagingFile probe;
        // A probe staging file shows that the folder can take a new file, which replacing the
        // target needs; it is discarded at once, so nothing is left behind.
        if (!CreateStagingFile(FolderOf(target.Resolved), probe, error))
            return Refused(path, "cannot write " + Named(path) + ": " + error);
        DiscardStagingFile(probe);
        return target;
    }
    case OutputKind::Stream:
        // AT_EACCESS tests with the effective user and group, the ones a later open uses, rather
        // than the real ones.
        if (faccessat(AT_FDCWD, target.Resolved.c_str(), W_OK, AT_EACCESS) != 0)
            return Refused(path, CannotWrite(path, errno));
        break;
    case OutputKind::StandardOutput:
        break;
    }
    // Only Stream and StandardOutput reach this point, because File returned above; a writer that
    // needs a file name goes through a scratch file for them, so the scratch folder must work too.
    if (staging == Staging::NamedFile) {
        if (std::string problem = ScratchFolderProblem(); !problem.empty()) {
            return Refused(path, "cannot write " + Named(path) + " through a scratch file: " + problem);
        }
    }
    return target;
}

std::string ScratchFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

std::string ScratchFolderProblem()
{
    const std::string folder = ScratchFolder();
    const char* variable = std::getenv("TMPDIR");
    // The message names TMPDIR only when TMPDIR chose the folder: "TMPDIR /scratch does not
    // exist", but "the scratch folder /tmp is not a folder".
    const std::string named = (variable != nullptr && *variable != '\0' ? "TMPDIR " : "the scratch folder ") + folder;
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) {
        return errno == ENOENT ? named + " does not exist" : named + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode))
        return named + " is not a folder";
    std::string error;
    StagingFile probe;
    // Writing a probe shows the folder can be used; stat alone says nothing about permission.
    if (!CreateStagingFile(folder, probe, error))
        return named + ": " + error;
    DiscardStagingFile(probe);
    return {};
}

std::string CreateTemporaryFile(const std::string& folder, const std::string& prefix, std::string& error)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One generator serves every call and is seeded once from random_device. The names only need
    // to be unlikely to collide, since O_EXCL settles any collision.
    static std::mt19937_64 random{std::random_device{}()};
    // sizeof Letters - 2 leaves out the terminating zero: indices 0 to 61 over the 62 letters and
    // digits.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += Letters[letter(random)];
        const std::string path = (fs::path(folder) / name).string();
        // Held off, so that no signal can end the process between creating and remembering.
        SignalsHeldOff heldOff;
        // With O_EXCL the open fails with EEXIST if anything already has the name, so an existing
        // file is never taken over.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            // A name already taken just draws another; after 100 taken names the call fails with
            // EEXIST below.
            if (errno == EEXIST)
                continue;
            error = std::strerror(errno);
            return {};
        }
        // Registered while signals are still held off and before the descriptor closes; the file
        // stays behind, empty, for the caller to write.
        RemoveOnSignal(path);
        close(fd);
        return path;
    }
    error = std::strerror(EEXIST);
    // errno is set as well as the text, for a caller that reads errno.
    errno = EEXIST;
    return {};
}
