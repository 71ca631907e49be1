#include "output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string TemporaryPattern(const std::string& path)
{
    std::filesystem::path target(path);
    // Built piecewise: GCC 12 warns falsely (-Wrestrict) about "." + std::string.
    std::string name(".");
    name += target.filename().string();
    name += ".XXXXXX";
    return (target.parent_path() / name).string();
}

}  // namespace

std::string CannotWriteReason(const std::string& path)
{
    std::error_code error;
    if (path.empty()) return "the file name is empty";
    if (std::filesystem::is_directory(path, error)) return path + " is a folder";
    std::string pattern = TemporaryPattern(path);
    int fd = mkstemp(pattern.data());
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    close(fd);
    unlink(pattern.c_str());
    return {};
}

std::string WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    std::string temporary = TemporaryPattern(path);
    int fd = mkstemp(temporary.data());
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        written += std::size_t(n);
    }
    int savedErrno = errno;
    bool ok = written == bytes.size() && fsync(fd) == 0;
    if (!ok) savedErrno = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    // The temporary file was created 0600; give the result the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    if (ok && chmod(temporary.c_str(), 0666 & ~mask) != 0) { ok = false; savedErrno = errno; }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        return "cannot write " + path + ": " + std::strerror(savedErrno);
    }
    return {};
}
