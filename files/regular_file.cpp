/*
 * Opens a file for reading only when it is a regular file, and turns each failure into the end of
 * a sentence. OpenRegularFile checks the path with stat, opens it without blocking, checks the
 * opened descriptor again, and then restores blocking reads; RegularFileProblem runs the same
 * steps and closes what was opened.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string WhyNotOpened(int error)
{
    switch (error) {
    case ENOENT:
        return "it does not exist";
    case EACCES:
    case EPERM:
        return "you may not read it";
    case EISDIR:
        return "it is a folder";
    default:
        return std::strerror(error);
    }
}

// Empty for a regular file, else what it is.
std::string NotAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a file";
}

}  // namespace

int OpenRegularFile(const std::string& path, std::string& problem)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        problem = WhyNotOpened(errno);
        return -1;
    }
    // Refusing by name first means a FIFO or device found here is never opened at all.
    if (problem = NotAFile(status.st_mode); !problem.empty())
        return -1;
    // Without waiting: what was a file a moment ago may be a FIFO now.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = WhyNotOpened(errno);
        return -1;
    }
    // This check is made on the descriptor, so it holds for what was actually opened. If fstat
    // itself failed, problem is still empty and errno gives the reason.
    if (::fstat(fd, &status) != 0 || !(problem = NotAFile(status.st_mode)).empty()) {
        if (problem.empty())
            problem = WhyNotOpened(errno);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string RegularFileProblem(const std::string& path)
{
    std::string problem;
    const int fd = OpenRegularFile(path, problem);
    if (fd >= 0)
        ::close(fd);
    return problem;
}
